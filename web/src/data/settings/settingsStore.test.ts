import { describe, expect, it, vi } from 'vitest'
import { resetStoreKeyForTests } from '../../host/credentialStore'
import { useTestKit } from '../testing/testKit'
import {
  applyRemoteSettingsPayload,
  currentSyncedSettingsText,
  getAppSettings,
  getServerBase,
  maskSettingValue,
  normalizeServerBase,
  onSyncedSettingsApplied,
  onSyncedSettingsChanged,
  PROTECTED_PREFIX,
  updateAppSettings,
} from './settingsStore'

const kit = useTestKit()

function storedValue(key: string): string | undefined {
  return (kit.sql.database().prepare('SELECT value FROM app_settings WHERE key = ?').get(key) as { value: string } | undefined)?.value
}

describe('settings store', () => {
  it('reads blanks as defaults and keeps explicit values', async () => {
    await updateAppSettings({ stt_use_search_key: '', stt_mode: '0', app_theme: undefined })
    const settings = await getAppSettings()
    expect(settings.stt_use_search_key).toBe('1')
    expect(settings.stt_mode).toBe('0')
    expect(settings.app_theme).toBe('light')
    expect(storedValue('app_theme')).toBeUndefined()
  })

  it('never stores a secret in clear, reads it back and still reads an old clear value', async () => {
    await updateAppSettings({ task_openai_api_key: 'sk-test-1234567890', sync_id: 'plain-id' })
    expect(storedValue('task_openai_api_key')!.startsWith(PROTECTED_PREFIX)).toBe(true)
    expect(storedValue('task_openai_api_key')).not.toContain('sk-test')
    expect(storedValue('sync_id')).toBe('plain-id')
    kit.sql.database().prepare("INSERT OR REPLACE INTO app_settings (key, value, updated_at) VALUES ('google_tokens', 'old-clear', '2025-01-01 00:00:00')").run()
    const settings = await getAppSettings()
    expect(settings.task_openai_api_key).toBe('sk-test-1234567890')
    expect(settings.google_tokens).toBe('old-clear')
  })

  it('tells the sync engine only of synced keys, and never of applied remote values', async () => {
    const changed = vi.fn()
    const applied = vi.fn()
    const stop = onSyncedSettingsChanged(changed)
    onSyncedSettingsApplied(applied)
    await updateAppSettings({ app_theme: 'dark' })
    expect(changed).not.toHaveBeenCalled()
    await updateAppSettings({ organize_presets: '[]' })
    expect(changed).toHaveBeenCalledTimes(1)

    const remote = JSON.stringify({ version: 1, values: { ai_util_model: { v: 'remote-model', t: Date.UTC(2030, 0, 1) } } })
    expect(await applyRemoteSettingsPayload(remote)).toBe(true) // organize_presets is only local
    expect((await getAppSettings()).ai_util_model).toBe('remote-model')
    expect(applied).toHaveBeenCalledTimes(1)
    expect(changed).toHaveBeenCalledTimes(1)
    expect(JSON.parse(await currentSyncedSettingsText()).values.ai_util_model).toEqual({ v: 'remote-model', t: Date.UTC(2030, 0, 1) })
    stop()
  })

  it('sends secrets in clear inside the (separately encrypted) sync payload', async () => {
    await updateAppSettings({ ai_util_api_key: 'key-abc' })
    expect(JSON.parse(await currentSyncedSettingsText()).values.ai_util_api_key.v).toBe('key-abc')
  })

  it('a failing credential store leaves only the secrets unreadable, and keeps them out of the sync payload', async () => {
    await updateAppSettings({ task_openai_api_key: 'sk-secret', ai_util_api_key: 'key-abc', app_theme: 'dark', ai_util_model: 'm1' })
    resetStoreKeyForTests()
    kit.bridge.handle('plugin:credential-store|get_store_key', () => Promise.reject('자격 증명 저장소를 열 수 없습니다'))
    const settings = await getAppSettings()
    expect(settings.app_theme).toBe('dark')
    expect(settings.ai_util_model).toBe('m1')
    expect(settings.task_openai_api_key).toBe(storedValue('task_openai_api_key'))
    expect(settings.task_openai_api_key).not.toContain('sk-secret')
    await expect(currentSyncedSettingsText()).rejects.toBe('자격 증명 저장소를 열 수 없습니다')
  })

  it('skips a remote record whose time no date can hold and applies the rest', async () => {
    const remote = JSON.stringify({
      version: 1,
      values: { ai_util_model: { v: 'broken', t: 1e300 }, ai_chat_model: { v: 'remote-model', t: Date.UTC(2030, 0, 1) } },
    })
    await applyRemoteSettingsPayload(remote)
    const settings = await getAppSettings()
    expect([settings.ai_util_model, settings.ai_chat_model]).toEqual(['', 'remote-model'])
  })

  it('an unreadable payload writes nothing', async () => {
    expect(await applyRemoteSettingsPayload('not json')).toBe(false)
    expect(await applyRemoteSettingsPayload('{"values": 3}')).toBe(false)
  })
})

describe('server address', () => {
  it.each([
    ['  example.com/  ', 'https://example.com'],
    ['HTTP://Example.com//', 'HTTP://Example.com'],
    ['   ', ''],
  ])('normalises %j', (typed, normalised) => {
    expect(normalizeServerBase(typed)).toBe(normalised)
  })

  it('takes an address left in local storage once and keeps it as the setting', async () => {
    const storage = new Map<string, string>([['ln_update_server', ' old.example ']])
    vi.stubGlobal('localStorage', {
      getItem: (key: string) => storage.get(key) ?? null,
      removeItem: (key: string) => storage.delete(key),
    })
    expect(await getServerBase()).toBe('https://old.example')
    expect(storage.has('ln_update_server')).toBe(false)
    expect((await getAppSettings()).server_url).toBe('https://old.example')
    vi.unstubAllGlobals()
  })

  it.each([
    ['task_openai_api_key', 'sk-abcdefghijklmnopqrstuvwxyz0123456789ABCD', 'sk-ab***'],
    ['sync_id', 'abcdefgh', 'abcdefgh'],
    ['task_openai_api_key', '', ''],
  ])('masks %s', (key, value, shown) => {
    expect(maskSettingValue(key, value)).toBe(shown)
  })
})
