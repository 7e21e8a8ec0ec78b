/// A query split into keywords and a date filter, from the AI's JSON answer or the local parser.
import { parseDateQuery } from './dateQuery'
import { EMPTY_FILTER, hasDateFilter, type DateFilter } from './dateFilter'
import { isJsonObject } from '../jsonFields'

export interface SearchExtraction {
  /// At most 10.
  keywords: string[]
  filter: DateFilter
  /// The query without its date and time words.
  cleaned: string
}

const MAX_KEYWORDS = 10
const DAY_TEXT = /^\d{4}-\d{2}-\d{2}$/

/// The AI's snake_case filter with every invalid field dropped; a half hour range drops both bounds.
export function normalizeDateFilter(raw: unknown): DateFilter {
  if (!isJsonObject(raw)) return { ...EMPTY_FILTER }
  const dayOf = (value: unknown) => (typeof value === 'string' && DAY_TEXT.test(value) ? value : null)
  let dateStart = dayOf(raw.date_start)
  let dateEnd = dayOf(raw.date_end)
  if (dateStart && dateEnd && dateStart > dateEnd) [dateStart, dateEnd] = [dateEnd, dateStart]
  const { hour_start: start, hour_end: end } = raw
  const hoursValid =
    Number.isInteger(start) && Number.isInteger(end) && (start as number) >= 0 && (start as number) <= 23 &&
    (end as number) >= 1 && (end as number) <= 24 && (start as number) < (end as number)
  let weekdays: number[] | null = null
  if (Array.isArray(raw.weekdays)) {
    const days = [...new Set(raw.weekdays.filter((day): day is number => Number.isInteger(day) && day >= 0 && day <= 6))].sort((a, b) => a - b)
    // All seven days are no filter at all.
    if (days.length >= 1 && days.length <= 6) weekdays = days
  }
  return {
    dateStart,
    dateEnd,
    hourStart: hoursValid ? (start as number) : null,
    hourEnd: hoursValid ? (end as number) : null,
    weekdays,
    field: raw.field === 'updated' ? 'updated' : 'created',
  }
}

function keywordList(raw: unknown, drop: (keyword: string) => boolean = () => false): string[] {
  if (!Array.isArray(raw)) return []
  const seen = new Set<string>()
  for (const entry of raw) {
    const keyword = String(entry ?? '').trim()
    if (keyword && !drop(keyword)) seen.add(keyword)
    if (seen.size >= MAX_KEYWORDS) break
  }
  return [...seen]
}

/// The AI's answer object as an extraction, or null for anything but an object.
export function normalizeSearchExtraction(raw: unknown, query: string): SearchExtraction | null {
  if (!isJsonObject(raw)) return null
  const cleaned = typeof raw.cleaned === 'string' && raw.cleaned.trim() ? raw.cleaned.trim() : query
  return { keywords: keywordList(raw.keywords), cleaned, filter: normalizeDateFilter(raw) }
}

/// Keyword entries as texts, trimmed, without blanks, repeats and the whole query; at most 10.
export function normalizeKeywordList(raw: unknown, text: string): string[] {
  const whole = text.trim().toLowerCase()
  return keywordList(raw, (keyword) => keyword.toLowerCase() === whole)
}

const squeeze = (text: string) => text.toLowerCase().replace(/\s+/g, '')

/// True when the keyword is the user's own word: it stands, without spaces, in the query.
export function isCoreKeyword(query: string, keyword: string): boolean {
  return squeeze(query).includes(squeeze(keyword))
}

/// The user's own words (core) apart from translations and corrections (extra); blanks dropped.
export function partitionKeywords(query: string, keywords: string[]): { core: string[]; extra: string[] } {
  const core: string[] = []
  const extra: string[] = []
  for (const keyword of keywords) {
    if (!keyword.trim()) continue
    ;(isCoreKeyword(query, keyword) ? core : extra).push(keyword)
  }
  return { core, extra }
}

/// The local parser's extraction: no keywords, its dates and cleaned text.
export function extractionFromRegex(query: string): SearchExtraction {
  const local = parseDateQuery(query)
  return {
    keywords: [],
    cleaned: local.cleaned,
    filter: { ...EMPTY_FILTER, dateStart: local.dateStart, dateEnd: local.dateEnd, field: local.field },
  }
}

/// The AI's extraction with the local dates filled in where the AI found no filter at all; keywords
/// that were words of the date phrase go.
export function mergeRegexDateFallback(extraction: SearchExtraction, query: string): SearchExtraction {
  if (hasDateFilter(extraction.filter)) return extraction
  const local = parseDateQuery(query)
  if (!local.dateStart && !local.dateEnd) return extraction
  const cleaned = parseDateQuery(extraction.cleaned).cleaned
  const queryText = query.toLowerCase()
  const cleanedText = cleaned.toLowerCase()
  const keywords = extraction.keywords.filter((keyword) => {
    const lower = keyword.toLowerCase()
    return !(queryText.includes(lower) && !cleanedText.includes(lower))
  })
  return { keywords, cleaned, filter: { ...extraction.filter, dateStart: local.dateStart, dateEnd: local.dateEnd } }
}
