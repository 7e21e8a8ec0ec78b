/// A filter over a card's creation or modification time, in SQL, in memory and as a Korean line.

export interface DateFilter {
  /// First day, inclusive ("YYYY-MM-DD").
  dateStart: string | null
  /// Last day, inclusive.
  dateEnd: string | null
  /// First hour, inclusive (0-23); set together with `hourEnd`.
  hourStart: number | null
  /// End hour, exclusive (1-24).
  hourEnd: number | null
  /// Sorted distinct days of the week, 0 = Sunday, one to six of them.
  weekdays: number[] | null
  field: 'created' | 'updated'
}

export const EMPTY_FILTER: DateFilter = Object.freeze({
  dateStart: null,
  dateEnd: null,
  hourStart: null,
  hourEnd: null,
  weekdays: null,
  field: 'created',
}) as DateFilter

/// Names of hour ranges, keyed "<start>-<end>".
export const HOUR_RANGE_NAMES: Record<string, string> = {
  '0-6': '새벽',
  '6-9': '아침',
  '0-12': '오전',
  '12-24': '오후',
  '18-21': '저녁',
  '21-24': '밤',
}

/// Weekday names, Sunday first.
export const WEEKDAY_NAMES = ['일', '월', '화', '수', '목', '금', '토']

export function hasDateFilter(filter: DateFilter | null | undefined): boolean {
  if (!filter) return false
  return Boolean(filter.dateStart || filter.dateEnd || (filter.hourStart !== null && filter.hourEnd !== null) || filter.weekdays?.length)
}

/// Conditions to append to a WHERE clause (each starting " AND "), with their bound values in order.
/// Stored times are local wall-clock texts, either form ("T" and microseconds, or SQLite's own).
export function buildDateFilterSql(filter: DateFilter | null | undefined, alias = 'i'): { sql: string; params: (string | number)[] } {
  if (!filter) return { sql: '', params: [] }
  const column = `${alias}.${filter.field === 'updated' ? 'updated_at' : 'created_at'}`
  let sql = ''
  const params: (string | number)[] = []
  if (filter.dateStart) {
    sql += ` AND date(${column}) >= ?`
    params.push(filter.dateStart)
  }
  if (filter.dateEnd) {
    sql += ` AND date(${column}) <= ?`
    params.push(filter.dateEnd)
  }
  if (filter.hourStart !== null && filter.hourEnd !== null) {
    const hour = `CAST(strftime('%H', ${column}) AS INTEGER)`
    sql += ` AND ${hour} >= ? AND ${hour} < ?`
    params.push(filter.hourStart, filter.hourEnd)
  }
  if (filter.weekdays?.length) {
    sql += ` AND CAST(strftime('%w', ${column}) AS INTEGER) IN (${filter.weekdays.map(() => '?').join(',')})`
    params.push(...filter.weekdays)
  }
  return { sql, params }
}

/// Whether a row's stored time passes the filter; an inactive filter passes everything.
export function matchesDateFilter(row: { created_at?: unknown; updated_at?: unknown }, filter: DateFilter | null | undefined): boolean {
  if (!filter || !hasDateFilter(filter)) return true
  const value = filter.field === 'updated' ? row.updated_at : row.created_at
  if (typeof value !== 'string' || value.length < 10) return false
  const day = value.slice(0, 10)
  if (filter.dateStart && day < filter.dateStart) return false
  if (filter.dateEnd && day > filter.dateEnd) return false
  if (filter.hourStart !== null && filter.hourEnd !== null) {
    const hourText = value.slice(11, 13)
    const hour = /^\d\d$/.test(hourText) ? Number(hourText) : NaN
    if (!(hour >= filter.hourStart && hour < filter.hourEnd)) return false
  }
  if (filter.weekdays?.length) {
    const [year, month, date] = day.split('-').map(Number)
    if (!filter.weekdays.includes(new Date(year, month - 1, date).getDay())) return false
  }
  return true
}

/// A short Korean line such as "2026-03-05 · 저녁(18~21시) · 작성일".
export function describeDateFilter(filter: DateFilter): string {
  const parts: string[] = []
  if (filter.dateStart || filter.dateEnd) {
    parts.push(filter.dateStart === filter.dateEnd ? String(filter.dateStart) : `${filter.dateStart ?? ''} ~ ${filter.dateEnd ?? ''}`.trim())
  }
  if (filter.hourStart !== null && filter.hourEnd !== null) {
    const range = `${filter.hourStart}~${filter.hourEnd}시`
    const name = HOUR_RANGE_NAMES[`${filter.hourStart}-${filter.hourEnd}`]
    parts.push(name ? `${name}(${range})` : range)
  }
  if (filter.weekdays?.length) parts.push(filter.weekdays.map((day) => WEEKDAY_NAMES[day]).join('·') + '요일')
  parts.push(filter.field === 'updated' ? '수정일' : '작성일')
  return parts.join(' · ')
}
