// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { startFakeSyncServer, type FakeSyncServer } from '@fakes/fakeSyncServer'
import { getAppSettings, PROTECTED_PREFIX, updateAppSettings } from '../../data/settings/settingsStore'
import { resetServerTimeOffsetForTests } from '../../data/sync/syncClient'
import { getSyncStatus, stopSync } from '../../data/sync/syncEngine'
import { resetSyncStatusForTests } from '../../data/sync/syncStatus'
import { useTestKit } from '../../data/testing/testKit'
import { installFakeHttp } from '../../host/testing/fakeHttp'
import { resetAuthLocksForTests } from './syncAuthLock'
import { SyncSettings } from './SyncSettings'

// A build without a server of its own, so the panel's missing-address path can be reached.
vi.mock('../../host/buildConfig', async (importOriginal) => ({ ...(await importOriginal<object>()), BUILTIN_SERVER_URL: '' }))

vi.setConfig({ testTimeout: 60_000 })

const kit = useTestKit()
let fake: FakeSyncServer

const click = (name: string) => fireEvent.click(screen.getByRole('button', { name }))
const errorLine = () => document.querySelector('.web-access-error')?.textContent ?? null

async function openPanel() {
  render(<SyncSettings />)
  await screen.findByRole('button', { name: '동기화 시작' })
}

function type(label: string, value: string) {
  fireEvent.change(screen.getByLabelText(label), { target: { value } })
}

async function startWith(id: string, passkey: string) {
  type('아이디', id)
  type('패스키', passkey)
  click('동기화 시작')
  await waitFor(() => expect(screen.queryByRole('button', { name: '연결 중...' })).toBeNull(), { timeout: 20_000 })
}

async function registerAccount(id: string, passkey: string) {
  await startWith(id, passkey)
  click('등록')
  await screen.findByRole('button', { name: '연결 해제' }, { timeout: 20_000 })
}

function storedRows(): { key: string; value: string }[] {
  return kit.sql.database().prepare('SELECT key, value FROM app_settings').all() as { key: string; value: string }[]
}

beforeEach(async () => {
  resetAuthLocksForTests()
  resetServerTimeOffsetForTests()
  resetSyncStatusForTests()
  fake = await startFakeSyncServer()
  installFakeHttp(kit.bridge)
  await updateAppSettings({ server_url: fake.address })
})
afterEach(async () => {
  cleanup()
  await stopSync()
  await fake.close()
})

describe('sync settings panel', () => {
  it('asks before registering a new id; cancelling stores nothing', async () => {
    await openPanel()
    await startWith('새아이디', 'pass-1')
    expect(screen.getByRole('dialog', { name: '새 아이디 등록' }).textContent).toContain('새아이디 은(는) 등록되지 않은 아이디입니다.')
    click('취소')
    expect(screen.queryByRole('dialog')).toBeNull()
    const settings = await getAppSettings()
    expect([settings.sync_enabled, settings.sync_keys, fake.accounts.size]).toEqual(['', '', 0])
  })

  it('registers a new id, stores the keys encrypted and never the passkey, and starts sync', async () => {
    await openPanel()
    await registerAccount('  내아이디 ', 'passkey-수상한')
    const settings = await getAppSettings()
    expect([settings.sync_id, settings.sync_enabled, settings.sync_server_url]).toEqual(['내아이디', '1', fake.address])
    const rows = storedRows()
    expect(rows.find((row) => row.key === 'sync_keys')!.value.startsWith(PROTECTED_PREFIX)).toBe(true)
    expect(rows.some((row) => row.value?.includes('passkey-수상한'))).toBe(false)
    await waitFor(() => expect(getSyncStatus().enabled).toBe(true))
    expect(screen.getByTestId('sync-status').textContent).toContain('내아이디')
  })

  it('names a wrong passkey, locks after the fifth and then refuses without asking the server', async () => {
    await openPanel()
    await registerAccount('shared', 'right')
    click('연결 해제')
    await screen.findByRole('button', { name: '동기화 시작' })
    for (let attempt = 1; attempt <= 4; attempt++) {
      await startWith('shared', `wrong-${attempt}`)
      expect(errorLine()).toBe('이미 사용 중인 아이디입니다 — 패스키가 일치하지 않습니다.')
    }
    await startWith('shared', 'wrong-5')
    expect(errorLine()).toBe('잘못된 입력이 많아 60초간 잠겼습니다. 잠시 후 다시 시도해주세요.')
    const requests = fake.server.requests.length
    await startWith('shared', 'right')
    expect(errorLine()).toMatch(/^잘못된 입력이 많아 \d+초간 잠겼습니다/)
    expect(fake.server.requests.length).toBe(requests)
  })

  it('shows the server lock with its remaining seconds', async () => {
    await openPanel()
    await registerAccount('locked', 'pk')
    click('연결 해제')
    await screen.findByRole('button', { name: '동기화 시작' })
    fake.fault = 'locked'
    fake.lockedRetryMs = 42_000
    await startWith('locked', 'pk')
    expect(errorLine()).toBe('잘못된 입력이 많아 42초간 잠겼습니다. 잠시 후 다시 시도해주세요.')
  })

  it('disconnects keeping the id and dropping the keys', async () => {
    await openPanel()
    await registerAccount('keepme', 'pk')
    click('연결 해제')
    await screen.findByRole('button', { name: '동기화 시작' })
    const settings = await getAppSettings()
    expect([settings.sync_id, settings.sync_enabled, settings.sync_keys]).toEqual(['keepme', '0', ''])
    expect((screen.getByLabelText('아이디') as HTMLInputElement).value).toBe('keepme')
    expect(getSyncStatus().enabled).toBe(false)
  })

  it('keeps sync running when deleting the server data fails, and deletes it otherwise', async () => {
    await openPanel()
    await registerAccount('deleteme', 'pk')
    fake.fault = 'down'
    click('서버 데이터 삭제')
    click('삭제')
    await waitFor(() => expect(errorLine()).toBe('sync delete HTTP 503'))
    expect(screen.queryByRole('dialog')).toBeNull()
    await waitFor(() => expect(getSyncStatus().enabled).toBe(true))

    fake.fault = null
    click('서버 데이터 삭제')
    click('삭제')
    await screen.findByRole('button', { name: '동기화 시작' }, { timeout: 20_000 })
    expect([fake.accounts.size, (await getAppSettings()).sync_enabled]).toEqual([0, '0'])
  })

  it('warns of a clock three minutes off the server', async () => {
    fake.skewMs = -180_000
    await openPanel()
    await registerAccount('clock', 'pk')
    await waitFor(() =>
      expect(document.querySelector('.sync-section')!.textContent).toContain(
        '이 컴퓨터의 시계가 서버와 3분 이상 차이납니다. 시계가 틀리면 최신 판정이 어긋날 수 있습니다.',
      ),
    )
  })

  it('refuses to start without a server address', async () => {
    await updateAppSettings({ server_url: '' })
    await openPanel()
    await startWith('x', 'y')
    expect(errorLine()).toBe('서버 설정에서 서버 주소를 입력하세요')
  })
})
