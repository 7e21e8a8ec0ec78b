/// Public holidays per year from the maker's holiday service, cached per year in `holiday_cache` so
/// the calendar works offline and the service is asked rarely.
import { appFetch } from '../host/appFetch'
import { getDb } from '../data/db'
import { nowIso } from '../data/localTime'
import { dbTimeToMs } from '../data/vaultTime'
import { isHolidayCacheFresh } from './google/calendarModel'

/// The holiday service; GET with "?year=" answers {data: [{date, name}]}.
export const API_BASE = 'https://holidays.lumora.example/api/v1/holidays/'
export const HOLIDAY_CONNECT_TIMEOUT_MS = 5_000

export interface Holiday {
  date: string
  name: string
}

/// Date (YYYY-MM-DD) to the names of that date joined by ", ", in the service's order.
export type HolidayMap = Map<string, string>

const loads = new Map<number, Promise<HolidayMap>>()

async function fetchYear(year: number): Promise<Holiday[]> {
  const response = await appFetch(`${API_BASE}?year=${year}`, { connectTimeout: HOLIDAY_CONNECT_TIMEOUT_MS })
  if (!response.ok) throw new Error(`holiday api ${response.status}`)
  const body = (await response.json()) as { data?: unknown } | null
  const data = body?.data
  if (!Array.isArray(data)) throw new Error('holiday api: unexpected response')
  return data.flatMap((entry) => {
    const { date, name } = (entry ?? {}) as Record<string, unknown>
    return typeof date === 'string' && typeof name === 'string' ? [{ date, name }] : []
  })
}

async function fetchAndStore(year: number): Promise<Holiday[]> {
  const list = await fetchYear(year)
  const db = await getDb()
  await db.execute('INSERT OR REPLACE INTO holiday_cache (year, payload, count, fetched_at) VALUES (?, ?, ?, ?)', [
    year,
    JSON.stringify(list),
    list.length,
    nowIso(),
  ])
  return list
}

function parsePayload(payload: string): Holiday[] {
  try {
    const data: unknown = JSON.parse(payload)
    return Array.isArray(data) ? (data as Holiday[]) : []
  } catch {
    return []
  }
}

/// One date with several holidays becomes one entry "<first>, <second>".
export function holidayMap(list: Holiday[]): HolidayMap {
  const map: HolidayMap = new Map()
  for (const { date, name } of list) {
    if (typeof date !== 'string' || typeof name !== 'string') continue
    const before = map.get(date)
    map.set(date, before ? `${before}, ${name}` : name)
  }
  return map
}

// The stamp is local time with six fractional digits and no offset; read it alike in every engine.
function fresh(fetchedAt: string, count: number): boolean {
  const at = dbTimeToMs(fetchedAt)
  return at !== null && isHolidayCacheFresh(new Date(at).toISOString(), count)
}

async function loadYear(year: number): Promise<HolidayMap> {
  let row: { payload: string; count: number; fetched_at: string } | undefined
  try {
    const db = await getDb()
    ;[row] = await db.select<{ payload: string; count: number; fetched_at: string }>(
      'SELECT payload, count, fetched_at FROM holiday_cache WHERE year = ?',
      [year],
    )
  } catch (error) {
    console.warn(`[holiday] cache read failed (year=${year})`, error)
  }
  if (row) {
    if (!fresh(row.fetched_at, Number(row.count))) {
      fetchAndStore(year).catch((error) => console.warn(`[holiday] refresh failed (year=${year})`, error))
    }
    return holidayMap(parsePayload(row.payload))
  }
  try {
    return holidayMap(await fetchAndStore(year))
  } catch (error) {
    console.warn(`[holiday] fetch failed (year=${year})`, error)
    return new Map()
  }
}

/// The year's holidays; never rejects. Callers of the same year share one load for the life of the
/// page, except that an empty answer is forgotten so the next call asks again.
export function getHolidays(year: number): Promise<HolidayMap> {
  let load = loads.get(year)
  if (!load) {
    load = loadYear(year).then((map) => {
      if (map.size === 0) loads.delete(year)
      return map
    })
    loads.set(year, load)
  }
  return load
}

/// Forgets the shared loads; for tests that start from a fresh database.
export function resetHolidaysForTests(): void {
  loads.clear()
}
