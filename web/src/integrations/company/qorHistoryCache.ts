/// Today's activity history, kept in the database and filled from the last second received on.
import { getDb } from '../../data/db'
import { nowIso } from '../../data/localTime'
import type { Database } from '../../host/sql'
import { toDateString, toTimeString } from './historyDates'
import { DAY_START, excludeNoiseCmds, fetchRange, requireHistoryToken, type QorHistoryEntry } from './qorHistory'

/// Rows per insert: eight bound values each keeps a statement at 800 parameters.
const INSERT_ROWS = 100
const COLUMNS = ['date', 'time', 'com_cd', 'client_cd', 'cmd', 'model', 'class', 'menu'] as const

const inFlight = new Map<string, Promise<QorHistoryEntry[]>>()

interface HistoryRow {
  date: string
  time: string
  com_cd: string | null
  client_cd: string | null
  cmd: string | null
  model: string | null
  class: string | null
  menu: string | null
}

function toEntry(row: HistoryRow): QorHistoryEntry {
  return {
    date: row.date,
    time: row.time,
    comCd: row.com_cd ?? '',
    clientCd: row.client_cd ?? '',
    cmd: row.cmd ?? '',
    model: row.model ?? '',
    cls: row.class ?? '',
    menu: row.menu,
  }
}

function sameEntry(a: QorHistoryEntry, b: QorHistoryEntry): boolean {
  return a.date === b.date && a.time === b.time && a.cmd === b.cmd && a.model === b.model && a.cls === b.cls && (a.menu ?? '') === (b.menu ?? '')
}

async function cachedEntries(db: Database, date: string): Promise<QorHistoryEntry[]> {
  const rows = await db.select<HistoryRow>(`SELECT ${COLUMNS.join(', ')} FROM qor_history WHERE date = ? ORDER BY time, id`, [date])
  return rows.map(toEntry)
}

async function insertEntries(db: Database, entries: QorHistoryEntry[]): Promise<void> {
  const row = `(${COLUMNS.map(() => '?').join(', ')})`
  for (let at = 0; at < entries.length; at += INSERT_ROWS) {
    const chunk = entries.slice(at, at + INSERT_ROWS)
    const values = chunk.flatMap((entry) => [entry.date, entry.time, entry.comCd, entry.clientCd, entry.cmd, entry.model, entry.cls, entry.menu])
    await db.execute(`INSERT INTO qor_history (${COLUMNS.join(', ')}) VALUES ${chunk.map(() => row).join(', ')}`, values)
  }
}

/// Fetches the span since the last second received, drops what the cache already holds of that
/// second, stores the rest and answers the day's cached entries in time order.
export async function syncToday(token: string, date: string, now: Date = new Date()): Promise<QorHistoryEntry[]> {
  const db = await getDb()
  const sync = await db.select<{ last_time: string }>('SELECT last_time FROM qor_history_sync WHERE date = ?', [date])
  const lastTime = sync[0]?.last_time ?? null
  const start = lastTime ?? DAY_START
  const end = toTimeString(now)
  if (end < start) return cachedEntries(db, date)

  const fetched = await fetchRange(token, date, start, end)
  const fresh = [...fetched]
  if (lastTime !== null) {
    const stored = await db.select<HistoryRow>(`SELECT ${COLUMNS.join(', ')} FROM qor_history WHERE date = ? AND time = ?`, [date, lastTime])
    for (const known of stored.map(toEntry)) {
      const index = fresh.findIndex((entry) => sameEntry(entry, known))
      if (index >= 0) fresh.splice(index, 1)
    }
  }
  await insertEntries(db, fresh)
  const newLast = fresh.reduce((latest, entry) => (entry.time > latest ? entry.time : latest), fresh.length ? fresh[0].time : start)
  await db.execute(
    'INSERT INTO qor_history_sync (date, last_time, fetched_at) VALUES (?, ?, ?) ON CONFLICT(date) DO UPDATE SET last_time = excluded.last_time, fetched_at = excluded.fetched_at',
    [date, newLast, nowIso(now)],
  )
  return cachedEntries(db, date)
}

async function refreshToday(date: string, now: Date): Promise<QorHistoryEntry[]> {
  const token = await requireHistoryToken()
  const db = await getDb()
  await db.execute('DELETE FROM qor_history WHERE date <> ?', [date])
  await db.execute('DELETE FROM qor_history_sync WHERE date <> ?', [date])
  return syncToday(token, date, now)
}

/// Today's entries after an incremental fetch, in time order, without the board's own list. Rows of
/// other days are dropped first; concurrent calls for the same day share one refresh, joined before
/// anything is awaited so that no caller can slip in beside it.
export async function getTodayQorHistory(now: Date = new Date()): Promise<QorHistoryEntry[]> {
  const date = toDateString(now)
  let run = inFlight.get(date)
  if (!run) {
    run = refreshToday(date, now).finally(() => inFlight.delete(date))
    inFlight.set(date, run)
  }
  return excludeNoiseCmds(await run)
}
