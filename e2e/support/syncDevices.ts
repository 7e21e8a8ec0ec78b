// Devices for the sync tests: a shell with its own folders and a page in its own browser context,
// turned on against the fake sync server through the settings page, as a user does.
import type { Browser, Page } from '@playwright/test'
import { startFakeSyncServer, type FakeSyncServer } from '../../fakes/index'
import { expect, startShell, type RunningShell } from './shell'
import { openWorkspace, selectRows } from './workspace'

export const SYNC_ID = 'e2e-동기화'
export const SYNC_PASSKEY = 'two devices, one passkey'

export interface SyncDevice {
  shell: RunningShell
  page: Page
}

/// Starts a shell (over the folders of `home` when given) and opens its workspace. Each device gets
/// its own browser context: the shells share the host 127.0.0.1, and with it cookies.
export async function openDevice(browser: Browser, home?: string): Promise<SyncDevice> {
  const shell = await startShell({}, home)
  const page = await (await browser.newContext()).newPage()
  page.on('dialog', (dialog) => void dialog.accept())
  await openWorkspace(page, shell.url)
  return { shell, page }
}

export async function openSettingsTab(page: Page, tab: string) {
  if (!(await page.getByRole('navigation', { name: '설정 탭' }).isVisible())) {
    await page.getByRole('button', { name: '설정', exact: true }).click()
  }
  await page.getByRole('navigation', { name: '설정 탭' }).getByRole('button', { name: tab }).click()
}

export async function closeSettings(page: Page) {
  await page.locator('.task-settings-head').getByRole('button', { name: '닫기' }).click()
}

/// Points the device at `address` (the fake's by default) and switches sync on; a new id asks to
/// register first.
export async function turnSyncOn(device: SyncDevice, fake: FakeSyncServer, expectNewId: boolean, address = fake.address) {
  const { page } = device
  await openSettingsTab(page, '업데이트')
  const field = page.getByLabel('서버 주소')
  await field.fill(address)
  await field.press('Enter')
  await expect(field).toHaveValue(address)
  await openSettingsTab(page, '데이터 동기화')
  await page.getByLabel('아이디').fill(SYNC_ID)
  await page.getByLabel('패스키').fill(SYNC_PASSKEY)
  await page.getByRole('button', { name: '동기화 시작' }).click()
  if (expectNewId) {
    const dialog = page.getByRole('dialog', { name: '새 아이디 등록' })
    await expect(dialog).toContainText('은(는) 등록되지 않은 아이디입니다.', { timeout: 20_000 })
    await dialog.getByRole('button', { name: '등록' }).click()
  }
  await expect(page.getByTestId('sync-status')).toContainText('실시간 연결됨', { timeout: 20_000 })
}

/// Asks for a pass at once; the sync settings tab must be open.
export async function syncNow(page: Page) {
  await page.getByRole('button', { name: '지금 동기화' }).click()
}

/// Runs `work` on two devices syncing one account through a fresh fake server (A registered the id),
/// both on their sync settings; stops the shells and the server afterwards.
export async function withSyncedPair(browser: Browser, work: (a: SyncDevice, b: SyncDevice, fake: FakeSyncServer) => Promise<void>): Promise<void> {
  const fake = await startFakeSyncServer()
  const a = await openDevice(browser)
  const b = await openDevice(browser)
  try {
    await turnSyncOn(a, fake, true)
    await turnSyncOn(b, fake, false)
    await work(a, b, fake)
  } finally {
    await Promise.all([a.shell.stop(), b.shell.stop()])
    await fake.close()
  }
}

/// The vault path of the folder file of the folder with this name, once the device indexed it.
export async function folderRel(shell: RunningShell, name: string): Promise<string | null> {
  const rows = await selectRows<{ rel_path: string }>(shell,
    "SELECT v.rel_path FROM vault_index v JOIN projects p ON p.uid = v.uid WHERE p.name = ? AND v.entity_type = 'project'", [name])
  return rows[0]?.rel_path ?? null
}
