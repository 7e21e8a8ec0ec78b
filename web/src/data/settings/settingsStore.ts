/// The store in front of table app_settings: defaults, secrets at rest, server address, synced keys.
import { BUILTIN_SERVER_URL } from '../../host/buildConfig'
import { secretStoreKey } from '../../host/credentialStore'
import { getDb } from '../db'
import { nowIso } from '../localTime'
import { dbTimeToMs } from '../vaultTime'
import { decryptCredPassword, encryptCredPassword } from './credCipher'
import { DEFAULTS, SECRET_SETTING_KEYS, SETTING_KEYS, SYNCED_SETTING_KEYS, type AppSettings } from './settingKeys'
import { buildSettingsPayloadText, parseSettingsPayload, planSettingsMerge, type SyncedRecords } from './settingsPayload'

/// Marks a value stored under the store key; anything without it is a value written in clear.
export const PROTECTED_PREFIX = 'enc:v1:'

const KNOWN = new Set(SETTING_KEYS)
const SYNCED = new Set(SYNCED_SETTING_KEYS)
const appliedSubscribers = new Set<() => void>()
const changedSubscribers = new Set<() => void>()

async function protect(key: string, value: string): Promise<string> {
  if (!SECRET_SETTING_KEYS.has(key) || value === '') return value
  return PROTECTED_PREFIX + (await encryptCredPassword(await secretStoreKey(), value))
}

/// The clear value of a stored one. Without the store key, `tolerant` reads a protected value as it is
/// stored (like any value that does not decrypt), so that the other settings stay readable; otherwise
/// the credential store's failure is passed on.
async function reveal(key: string, stored: string, tolerant: boolean): Promise<string> {
  if (!SECRET_SETTING_KEYS.has(key) || !stored.startsWith(PROTECTED_PREFIX)) return stored
  let storeKey: string
  try {
    storeKey = await secretStoreKey()
  } catch (error) {
    if (tolerant) return stored
    throw error
  }
  const clear = await decryptCredPassword(storeKey, stored.slice(PROTECTED_PREFIX.length))
  return clear ?? stored
}

async function writeRow(key: string, value: string, updatedAt: string): Promise<void> {
  const db = await getDb()
  await db.execute(
    'INSERT INTO app_settings (key, value, updated_at) VALUES (?, ?, ?) ' +
      'ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at',
    [key, await protect(key, value), updatedAt],
  )
}

/// Every known key: its stored value when it holds more than white space, else its default. A failing
/// credential store leaves only the secret values unreadable.
export async function getAppSettings(): Promise<AppSettings> {
  const db = await getDb()
  const rows = await db.select<{ key: string; value: string | null }>('SELECT key, value FROM app_settings')
  const settings: AppSettings = { ...DEFAULTS }
  for (const row of rows) {
    if (!KNOWN.has(row.key) || row.value === null) continue
    const value = await reveal(row.key, row.value, true)
    if (/\S/.test(value)) settings[row.key] = value
  }
  return settings
}

/// Writes the given keys (undefined leaves a key alone), tells the sync engine of synced ones, and
/// gives the fresh settings.
export async function updateAppSettings(values: Record<string, string | undefined>): Promise<AppSettings> {
  let syncedChanged = false
  for (const [key, value] of Object.entries(values)) {
    if (value === undefined) continue
    await writeRow(key, value, nowIso())
    if (SYNCED.has(key)) syncedChanged = true
  }
  if (syncedChanged) changedSubscribers.forEach((callback) => callback())
  return getAppSettings()
}

/// Trimmed, without trailing slashes, with "https://" in front unless a scheme is given.
export function normalizeServerBase(address: string): string {
  const trimmed = address.trim().replace(/\/+$/, '')
  if (!trimmed) return ''
  return /^https?:\/\//i.test(trimmed) ? trimmed : `https://${trimmed}`
}

export function builtinServerUrl(): string {
  return normalizeServerBase(BUILTIN_SERVER_URL)
}

function legacyServerAddress(): string {
  try {
    return (localStorage.getItem('ln_update_server') ?? '').trim()
  } catch {
    return ''
  }
}

/// The maker's server address to use: the setting, an address left by an older version, or the build's.
export async function getServerBase(): Promise<string> {
  const settings = await getAppSettings()
  if (settings.server_url.trim()) return normalizeServerBase(settings.server_url)
  const legacy = legacyServerAddress()
  if (legacy) {
    const normalised = normalizeServerBase(legacy)
    await updateAppSettings({ server_url: normalised })
    try {
      localStorage.removeItem('ln_update_server')
    } catch {
      // Nothing to clean up where local storage is refused.
    }
    return normalised
  }
  return builtinServerUrl()
}

/// The value to show: keys named like "key" show five characters and "***".
export function maskSettingValue(key: string, value: string): string {
  if (!value || !key.includes('key')) return value
  return value.slice(0, 5) + '***'
}

function syncedTime(updatedAt: string | null): number {
  if (!updatedAt) return 0
  if (updatedAt.endsWith('Z')) {
    const ms = Date.parse(updatedAt)
    return Number.isNaN(ms) ? 0 : ms
  }
  return dbTimeToMs(updatedAt) ?? 0
}

async function readSyncedRows(): Promise<SyncedRecords> {
  const db = await getDb()
  const placeholders = SYNCED_SETTING_KEYS.map(() => '?').join(', ')
  const rows = await db.select<{ key: string; value: string | null; updated_at: string | null }>(
    `SELECT key, value, updated_at FROM app_settings WHERE key IN (${placeholders})`,
    [...SYNCED_SETTING_KEYS],
  )
  const records: SyncedRecords = {}
  // Strict: a protected value sent as it is stored would overwrite the other devices' secret.
  for (const row of rows) records[row.key] = { v: await reveal(row.key, row.value ?? '', false), t: syncedTime(row.updated_at) }
  return records
}

/// The payload text of the local synced settings, with clear values.
export async function currentSyncedSettingsText(): Promise<string> {
  return buildSettingsPayloadText(await readSyncedRows())
}

/// Writes what the remote side has newer, keeping its times; true when the local side has something newer.
export async function applyRemoteSettingsPayload(payload: string): Promise<boolean> {
  const remote = parseSettingsPayload(payload)
  const { writes, localNewer } = planSettingsMerge(await readSyncedRows(), remote, SYNCED_SETTING_KEYS)
  for (const [key, record] of writes) await writeRow(key, record.v, new Date(record.t).toISOString())
  if (writes.length > 0) appliedSubscribers.forEach((callback) => callback())
  return localNewer
}

export function onSyncedSettingsApplied(callback: () => void): () => void {
  appliedSubscribers.add(callback)
  return () => appliedSubscribers.delete(callback)
}

export function onSyncedSettingsChanged(callback: () => void): () => void {
  changedSubscribers.add(callback)
  return () => changedSubscribers.delete(callback)
}
