import { mkdirSync, utimesSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import type { Browser, Page } from '@playwright/test'
import { startFakeSyncServer, type FakeSyncServer } from '../fakes'
import { expect, startShell, test, type RunningShell } from '../support/shell'
import { createFolder, openWorkspace, selectRows } from '../support/workspace'

const SYNC_ID = 'e2e-동기화'
const PASSKEY = 'two devices, one passkey'
const CARD_UID = 'cccccccccccccc01'

interface Device {
  shell: RunningShell
  page: Page
}

// The title stays the same, so that the file keeps its name and only the body travels.
function cardText(body: string, updated: string): string {
  return `---\nid: ${CARD_UID}\nkind: memo\ntitle: shared-card\ncompleted: false\nhidden: false\nfavorite: false\n` +
    `created: 2026-03-01T10:00:00.000+09:00\nupdated: ${updated}\n---\n\n${body}`
}

async function cardBody(shell: RunningShell): Promise<string | null> {
  return (await selectRows<{ content: string }>(shell, 'SELECT content FROM project_items WHERE uid = ?', [CARD_UID]))[0]?.content?.trim() ?? null
}

async function folderRel(shell: RunningShell, name: string): Promise<string | null> {
  const rows = await selectRows<{ rel_path: string }>(shell,
    "SELECT v.rel_path FROM vault_index v JOIN projects p ON p.uid = v.uid WHERE p.name = ? AND v.entity_type = 'project'", [name])
  return rows[0]?.rel_path ?? null
}

// Each device gets its own browser context: the shells share the host 127.0.0.1, and with it cookies.
async function openDevice(browser: Browser): Promise<Device> {
  const shell = await startShell()
  const page = await (await browser.newContext()).newPage()
  page.on('dialog', (dialog) => void dialog.accept())
  await openWorkspace(page, shell.url)
  return { shell, page }
}

async function openSettingsTab(page: Page, tab: string) {
  if (!(await page.getByRole('navigation', { name: '설정 탭' }).isVisible())) {
    await page.getByRole('button', { name: '설정', exact: true }).click()
  }
  await page.getByRole('navigation', { name: '설정 탭' }).getByRole('button', { name: tab }).click()
}

async function closeSettings(page: Page) {
  await page.locator('.task-settings-head').getByRole('button', { name: '닫기' }).click()
}

/// Points the device at the fake and switches sync on; a new id asks to register first.
async function turnSyncOn(device: Device, fake: FakeSyncServer, expectNewId: boolean) {
  const { page } = device
  await openSettingsTab(page, '업데이트')
  const address = page.getByLabel('서버 주소')
  await address.fill(fake.address)
  await address.press('Enter')
  await expect(address).toHaveValue(fake.address)
  await openSettingsTab(page, '데이터 동기화')
  await page.getByLabel('아이디').fill(SYNC_ID)
  await page.getByLabel('패스키').fill(PASSKEY)
  await page.getByRole('button', { name: '동기화 시작' }).click()
  if (expectNewId) {
    const dialog = page.getByRole('dialog', { name: '새 아이디 등록' })
    await expect(dialog).toContainText('은(는) 등록되지 않은 아이디입니다.', { timeout: 20_000 })
    await dialog.getByRole('button', { name: '등록' }).click()
  }
  await expect(page.getByTestId('sync-status')).toContainText('실시간 연결됨', { timeout: 20_000 })
}

async function syncNow(page: Page) {
  await page.getByRole('button', { name: '지금 동기화' }).click()
}

test('two devices converge through the sync server: a new note appears on the other, a conflict keeps the later edit', async ({ browser }) => {
  test.setTimeout(120_000)
  const fake = await startFakeSyncServer()
  const a = await openDevice(browser)
  const b = await openDevice(browser)
  try {
    await turnSyncOn(a, fake, true)
    await turnSyncOn(b, fake, false)
    // The keys stay encrypted at rest, and the passkey is nowhere.
    const stored = await selectRows<{ key: string; value: string }>(a.shell, 'SELECT key, value FROM app_settings')
    expect(stored.find((row) => row.key === 'sync_keys')?.value).toMatch(/^enc:v1:/)
    expect(stored.some((row) => String(row.value).includes(PASSKEY))).toBe(false)

    await closeSettings(a.page)
    await createFolder(a.page, '공유폴더')
    await expect.poll(() => folderRel(a.shell, '공유폴더')).not.toBeNull()
    const folder = (await folderRel(a.shell, '공유폴더'))!.replace(/\/_folder\.md$/, '')
    const cardRel = `${folder}/shared-card.${CARD_UID}.md`
    const write = (device: Device, body: string, updated: string, mtimeMs: number) => {
      const file = path.join(device.shell.dataDir, 'vault', ...cardRel.split('/'))
      mkdirSync(path.dirname(file), { recursive: true })
      writeFileSync(file, cardText(body, updated))
      utimesSync(file, mtimeMs / 1000, mtimeMs / 1000)
    }

    write(a, 'made on A', '2026-03-02T10:00:00.000+09:00', Date.now())
    await expect.poll(() => cardBody(a.shell)).toBe('made on A')
    await openSettingsTab(a.page, '데이터 동기화')
    await syncNow(a.page)
    await expect.poll(() => cardBody(b.shell), { timeout: 20_000 }).toBe('made on A')
    await expect.poll(() => folderRel(b.shell, '공유폴더')).toBe(`${folder}/_folder.md`)

    // Both edit the card before either pushes; B's edit is the later one.
    const now = Date.now()
    write(a, 'edited on A', '2026-03-03T10:00:00.000+09:00', now + 1000)
    write(b, 'edited on B', '2026-03-03T10:00:05.000+09:00', now + 5000)
    await expect.poll(() => cardBody(b.shell)).toBe('edited on B')
    await syncNow(a.page)
    await openSettingsTab(b.page, '데이터 동기화')
    await syncNow(b.page)
    await expect.poll(() => cardBody(a.shell), { timeout: 30_000 }).toBe('edited on B')
    await expect.poll(() => cardBody(b.shell), { timeout: 10_000 }).toBe('edited on B')
    expect(fake.log('put').length).toBeGreaterThan(2)
  } finally {
    await Promise.all([a.shell.stop(), b.shell.stop()])
    await fake.close()
  }
})
