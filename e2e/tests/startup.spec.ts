import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import type { Page } from '@playwright/test'
import { collectPageErrors, expect, startShell, test, type RunningShell } from '../support/shell'
import { createFolder, openWorkspace, selectRows } from '../support/workspace'

const VAULT_COMMANDS = new Set(['vault_root', 'vault_reset_pending', 'vault_clear_reset_flag', 'vault_scan', 'vault_read_entries',
  'vault_write', 'vault_migrate_attachments', 'vault_prune_empty_dirs'])

/// The page's vault commands as "start X" and "end X" lines, in the order the shell saw them.
function recordVaultCommands(page: Page): string[] {
  const lines: string[] = []
  const command = (url: string) => decodeURIComponent(new URL(url).pathname.replace(/^\/__ipc\//, ''))
  page.on('request', (request) => {
    if (VAULT_COMMANDS.has(command(request.url()))) lines.push(`start ${command(request.url())}`)
  })
  for (const event of ['requestfinished', 'requestfailed'] as const) {
    page.on(event, (request) => {
      if (VAULT_COMMANDS.has(command(request.url()))) lines.push(`end ${command(request.url())}`)
    })
  }
  return lines
}

test('on a fresh profile the chain runs its steps one after another and releases the workspace', async ({ page, shell }) => {
  const errors = collectPageErrors(page)
  const commands = recordVaultCommands(page)
  await page.goto(shell.url)

  await expect(page.getByTestId('app-root')).toHaveAttribute('data-startup', 'done')
  const chain = [
    // The desktop waits for the vault root before it renders.
    'start vault_root', 'end vault_root',
    'start vault_reset_pending', 'end vault_reset_pending',
    // The first export of an empty database writes no file.
    'start vault_migrate_attachments', 'end vault_migrate_attachments',
    'start vault_scan', 'end vault_scan',
    'start vault_prune_empty_dirs', 'end vault_prune_empty_dirs',
  ]
  // With nothing to import the hold lifts right after the scan, and the workspace writes its inbox
  // folder while the reconciliation finishes; nothing else touches the vault.
  const writes = (line: string) => line.endsWith(' vault_write')
  expect(commands.filter((line) => !writes(line))).toEqual(chain)
  expect(commands.findIndex(writes)).toBeGreaterThan(commands.indexOf('end vault_scan'))
  await expect(page.locator('.startup-content')).not.toHaveAttribute('inert')
  await expect(page.getByRole('alert')).toHaveCount(0)
  await expect(page.locator('#boot-splash')).toHaveCount(0)
  expect(errors).toEqual([])
})

test.describe('a vault folder that cannot be created', () => {
  let home: string
  let shell: RunningShell

  test.beforeEach(async () => {
    home = mkdtempSync(path.join(tmpdir(), 'orvane-startup-'))
    const dataDir = path.join(home, 'data', 'com.lumora.orvanenote')
    mkdirSync(dataDir, { recursive: true })
    // A plain file where the vault's parent folder should be.
    writeFileSync(path.join(home, 'blocker'), '')
    writeFileSync(path.join(dataDir, 'vault.json'), JSON.stringify({ path: path.join(home, 'blocker', 'vault') }))
    shell = await startShell({}, home)
  })
  test.afterEach(async () => {
    await shell.stop()
    rmSync(home, { recursive: true, force: true })
  })

  test('fails the chain at the reconciliation, skips the rest and tells the user', async ({ page }) => {
    const errors = collectPageErrors(page)
    const commands = recordVaultCommands(page)
    await page.goto(shell.url)

    const notice = page.getByRole('alert')
    await expect(notice).toContainText('노트 저장소와 동기화를 시작하지 못했습니다')
    await expect(notice).toContainText('vault 폴더 생성 실패')
    await expect(page.getByTestId('app-root')).toHaveAttribute('data-startup', 'failed')
    // Nothing after the failed scan runs; the released workspace may still try to write its inbox folder.
    expect(commands.filter((line) => !line.endsWith(' vault_write'))).toEqual([
      'start vault_root', 'end vault_root',
      'start vault_reset_pending', 'end vault_reset_pending',
      'start vault_migrate_attachments', 'end vault_migrate_attachments',
      'start vault_scan', 'end vault_scan',
    ])
    expect(errors.filter((line) => line.startsWith('[vault] 동기화 초기화 실패:'))).toHaveLength(1)
    // The workspace stays usable on the database as it is.
    await expect(page.locator('.startup-content')).not.toHaveAttribute('inert')
    await notice.getByRole('button', { name: '닫기' }).click()
    await expect(notice).toHaveCount(0)
  })
})

test('a database found damaged at start is made anew from the vault, and the page says where the damaged file is', async ({ page, shell }) => {
  test.setTimeout(90_000)
  await openWorkspace(page, shell.url)
  await createFolder(page, '남길폴더')
  await expect.poll(async () => (await selectRows(shell, "SELECT uid FROM vault_index WHERE entity_type = 'project'")).length).toBe(2)
  await shell.stop()
  writeFileSync(path.join(shell.configDir, 'lumora-note.db'), 'meeting notes, not a database\n'.repeat(400))
  for (const log of ['-wal', '-shm']) rmSync(path.join(shell.configDir, `lumora-note.db${log}`), { force: true })

  const again = await startShell({}, shell.home)
  try {
    const errors = collectPageErrors(page)
    await openWorkspace(page, again.url)
    const kept = readdirSync(shell.configDir).filter((name) => name.startsWith('lumora-note.db.damaged-'))
    expect(kept).toHaveLength(1)
    const notice = page.getByTestId('database-rebuilt-notice')
    await expect(notice).toContainText('데이터베이스 파일이 손상되어 새로 만들었고')
    await expect(notice).toContainText(path.join(shell.configDir, kept[0]))
    // The folder came back from the vault, and the rebuild is not repeated at the next start.
    await expect(page.locator('.task-project-row', { hasText: '남길폴더' })).toBeVisible()
    expect(existsSync(path.join(shell.dataDir, 'vault-reset.flag'))).toBe(false)
    await notice.getByRole('button', { name: '닫기' }).click()
    await expect(notice).toHaveCount(0)
    expect(errors).toEqual([])
  } finally {
    await again.stop()
  }
})

const ANDROID = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Mobile Safari/537.36'

interface ParseState {
  theme: string | null
  splash: string
}

const ROOT_CASES: { name: string; storage: Record<string, string>; userAgent?: string; parsed: ParseState; root: string }[] = [
  { name: 'desktop', storage: {}, parsed: { theme: null, splash: 'none' }, root: '.task-view' },
  { name: 'dark theme mirror', storage: { app_theme: 'dark' }, parsed: { theme: 'dark', splash: 'none' }, root: '.task-view' },
  { name: 'other theme value', storage: { app_theme: 'Dark' }, parsed: { theme: null, splash: 'none' }, root: '.task-view' },
  { name: 'forced mobile', storage: { ln_force_mobile: '1' }, parsed: { theme: null, splash: 'none' }, root: '.mobile-app' },
  { name: 'Android shell', storage: {}, userAgent: ANDROID, parsed: { theme: null, splash: 'flex' }, root: '.mobile-app' },
]

for (const view of ROOT_CASES) {
  test(`root view: ${view.name}`, async ({ browser, shell }) => {
    const context = await browser.newContext(view.userAgent ? { userAgent: view.userAgent } : {})
    const page = await context.newPage()
    const errors = collectPageErrors(page)
    await page.addInitScript((storage) => {
      for (const [key, value] of Object.entries(storage)) localStorage.setItem(key, value)
      // "interactive": the document is parsed and its inline script has run, the module has not.
      document.addEventListener('readystatechange', () => {
        if (document.readyState !== 'interactive') return
        const splash = document.getElementById('boot-splash')!
        ;(window as unknown as { parsed: ParseState }).parsed = {
          theme: document.documentElement.getAttribute('data-theme'),
          splash: getComputedStyle(splash).display,
        }
      })
    }, view.storage)
    await page.goto(shell.url)

    await expect(page.locator(view.root)).toBeVisible()
    expect(await page.evaluate(() => (window as unknown as { parsed: ParseState }).parsed)).toEqual(view.parsed)
    // Gone once the root is on the screen: removed by the boot on the desktop, by the mobile root on phones.
    await expect(page.locator('#boot-splash')).toHaveCount(0)
    await expect(page.getByTestId('app-root')).toHaveAttribute('data-startup', 'done')
    expect(errors).toEqual([])
    await context.close()
  })
}
