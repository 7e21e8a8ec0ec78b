import { mkdirSync, readFileSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import type { Page } from '@playwright/test'
import { expect, test, type RunningShell } from '../support/shell'

const FOLDER_UID = 'aaaaaaaaaaaaaaa1'
const CARD_UID = 'bbbbbbbbbbbbbbb1'
// Named after the imported title, so that the page writes the card back under the same name.
const CARD_REL = `notes/Outside.${FOLDER_UID}/from-outside.${CARD_UID}.md`

function cardText(title: string, updated: string): string {
  return `---\nid: ${CARD_UID}\nkind: memo\ntitle: ${title}\ncompleted: false\nhidden: false\nfavorite: false\n` +
    `created: ${updated}\nupdated: ${updated}\n---\n\nwritten outside`
}

async function storedTitle(shell: RunningShell): Promise<string | null> {
  await shell.invoke('plugin:sql|load', { db: 'sqlite:lumora-note.db' })
  const { body } = await shell.invoke('plugin:sql|select', {
    db: 'sqlite:lumora-note.db',
    query: 'SELECT title FROM project_items WHERE uid = ?',
    values: [CARD_UID],
  })
  return (body as { title: string }[])[0]?.title ?? null
}

/// How many reads of the card file the page asked for so far.
function countCardReads(page: Page): () => number {
  let reads = 0
  page.on('request', (request) => {
    if (request.url().endsWith('/__ipc/vault_read_entries') && (request.postData() ?? '').includes(CARD_REL)) reads++
  })
  return () => reads
}

test('a card file written outside is imported within two seconds; the page\'s own write-back is not', async ({ page, shell }) => {
  const reads = countCardReads(page)
  await page.goto(shell.url)
  await expect(page.getByTestId('app-root')).toHaveAttribute('data-startup', 'done')
  const file = path.join(shell.dataDir, 'vault', ...CARD_REL.split('/'))
  mkdirSync(path.dirname(file), { recursive: true })

  writeFileSync(file, cardText('from outside', '2026-03-01T10:00:00.000+09:00'))
  await expect.poll(() => storedTitle(shell), { timeout: 2000 }).toBe('from outside')

  // An older copy loses to the row: the page writes the row back, and must not import that echo.
  writeFileSync(file, cardText('stale copy', '2020-01-01T00:00:00.000+09:00'))
  await expect.poll(() => readFileSync(file, 'utf8'), { timeout: 5000 }).toContain('title: from outside')
  const afterWriteBack = reads()
  await page.waitForTimeout(1500)
  expect(reads()).toBe(afterWriteBack)
  expect(await storedTitle(shell)).toBe('from outside')
})
