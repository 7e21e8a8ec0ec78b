import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { test as base, expect, startShell, type RunningShell } from '../support/shell'
import { openWorkspace } from '../support/workspace'

// A shell whose opener appends to a log file instead of starting the system's handler.
const test = base.extend<{ opened: { shell: RunningShell; lines: () => string[] } }>({
  opened: async ({}, use) => {
    const folder = mkdtempSync(path.join(tmpdir(), 'orvane-links-'))
    const log = path.join(folder, 'opened.log')
    const shell = await startShell({ env: { ORVANE_OPENER_LOG: log } })
    await use({
      shell,
      lines: () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter(Boolean) : []),
    })
    await shell.stop()
    rmSync(shell.home, { recursive: true, force: true })
    rmSync(folder, { recursive: true, force: true })
  },
})

test('a new-window mailto link goes to the system opener; a middle click does not', async ({ page, opened }) => {
  await page.goto(opened.shell.url)
  await expect(page.getByTestId('app-root')).toBeVisible()
  await page.evaluate(() => {
    for (const [id, href] of [
      ['middle', 'mailto:middle@example.com'],
      ['mail', 'mailto:someone@example.com'],
    ]) {
      const anchor = document.createElement('a')
      anchor.id = id
      anchor.href = href
      anchor.target = '_blank'
      anchor.textContent = id
      document.body.append(anchor)
    }
  })

  await page.click('#middle', { button: 'middle' })
  await page.click('#mail')
  // The middle click came first, so once the second address is logged the first would be too.
  await expect.poll(opened.lines).toContain('mailto:someone@example.com')
  expect(opened.lines()).toEqual(['mailto:someone@example.com'])
  // The page stayed where it was.
  await expect(page.getByTestId('app-root')).toBeVisible()
})

test('web links open once through the system opener, whichever link handler would take them', async ({ page, opened }) => {
  await openWorkspace(page, opened.shell.url)
  await page.evaluate(() => {
    document.body.insertAdjacentHTML(
      'beforeend',
      `<a id="plain" href="www.example.com/plain">plain</a>
       <a id="blank" href="https://example.com/blank" target="_blank">blank</a>
       <section data-own-links><a id="own" href="https://example.com/own">own</a></section>`,
    )
    // The panel's own handler keeps the web view where it is.
    document.getElementById('own')!.addEventListener('click', (event) => event.preventDefault())
  })

  await page.click('#own')
  await page.click('#plain')
  await page.click('#blank', { modifiers: ['Control'] })
  await expect.poll(opened.lines).toContain('https://example.com/blank')
  expect(opened.lines()).toEqual(['https://www.example.com/plain', 'https://example.com/blank'])
  await expect(page.getByTestId('app-root')).toBeVisible()
})
