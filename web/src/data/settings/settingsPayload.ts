/// The synced-settings payload ("$settings/app.json") and the merge of two sides' records.

export const SETTINGS_SYNC_REL = '$settings/app.json'

// The largest distance from the epoch a Date can hold.
const MAX_DATE_MS = 8.64e15

export interface SyncedRecord {
  v: string
  t: number
}

export type SyncedRecords = Record<string, SyncedRecord>

/// Compact JSON with the keys sorted by UTF-16 code units, so equal rows give equal texts.
export function buildSettingsPayloadText(records: SyncedRecords): string {
  const values: SyncedRecords = {}
  for (const key of Object.keys(records).sort()) values[key] = { v: records[key].v, t: records[key].t }
  return JSON.stringify({ version: 1, values })
}

/// The records of a payload; anything unreadable reads as no records.
export function parseSettingsPayload(text: string): SyncedRecords {
  let data: unknown
  try {
    data = JSON.parse(text)
  } catch {
    return {}
  }
  const values = (data as { values?: unknown } | null)?.values
  if (values === null || typeof values !== 'object' || Array.isArray(values)) return {}
  const records: SyncedRecords = {}
  for (const [key, record] of Object.entries(values as Record<string, unknown>)) {
    const { v, t } = (record ?? {}) as { v?: unknown; t?: unknown }
    // A time no date can hold is unreadable; the record is skipped rather than failing the apply.
    if (typeof v === 'string' && typeof t === 'number' && Math.abs(t) <= MAX_DATE_MS) records[key] = { v, t }
  }
  return records
}

function newer(a: SyncedRecord, b: SyncedRecord): boolean {
  return a.t > b.t || (a.t === b.t && a.v > b.v)
}

/// The remote records to write, and whether the local side holds something newer.
export function planSettingsMerge(
  local: SyncedRecords,
  remote: SyncedRecords,
  keys: readonly string[],
): { writes: [string, SyncedRecord][]; localNewer: boolean } {
  const writes: [string, SyncedRecord][] = []
  let localNewer = false
  for (const key of keys) {
    const l = local[key]
    const r = remote[key]
    if (r && (!l || newer(r, l))) writes.push([key, r])
    else if (l && (!r || newer(l, r))) localNewer = true
  }
  return { writes, localNewer }
}
