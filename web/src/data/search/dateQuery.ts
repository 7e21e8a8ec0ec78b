/// The local reader of Korean date expressions ("어제", "지난주", "3월 5일", "최근 3일"): no AI, always
/// there. The first expression of the list found anywhere in the query wins.
import { formatDateIso } from '../localTime'

const CREATED_WORDS = ['작성된', '작성한', '등록된', '추가된', '만든', '쓴', '적은']
const UPDATED_WORDS = ['수정된', '수정한', '고친', '바꾼', '업데이트한']
const PARTICIPLE = `(?:\\s*(${[...CREATED_WORDS, ...UPDATED_WORDS].join('|')}))?`
// An expression ends a word: "오늘날" is no "오늘", while "오늘은" or "지난주까지" still are.
const WORD_END = '(?=$|[^가-힣]|(?:은|는|도|부터|까지|에서|이|가|을|를|간|동안|중)(?![가-힣]))'
// A particle, whitespace and a participle of writing belong to the date phrase.
const SUFFIX = `(?:에|엔|의)?${PARTICIPLE}${WORD_END}`

type Range = [start: Date, end: Date]

interface DatePattern {
  source: string
  range(match: RegExpExecArray, today: Date): Range | null
}

const day = (year: number, month: number, date: number) => new Date(year, month - 1, date)
const shift = (date: Date, days: number) => new Date(date.getFullYear(), date.getMonth(), date.getDate() + days)
const oneDay = (date: Date): Range => [date, date]
const mondayOf = (date: Date) => shift(date, -((date.getDay() + 6) % 7))
const weekOf = (monday: Date): Range => [monday, shift(monday, 6)]
const weekendOf = (monday: Date): Range => [shift(monday, 5), shift(monday, 6)]
// Month numbers below 1 count back into earlier years, as Date does.
const monthOf = (year: number, month: number): Range => [day(year, month, 1), day(year, month + 1, 0)]

/// A real calendar date, or null (no 30 February, no month 13).
function calendarDate(year: number, month: number, date: number): Date | null {
  if (month < 1 || month > 12 || date < 1 || date > 31) return null
  const value = day(year, month, date)
  return value.getMonth() === month - 1 ? value : null
}

const yearOr = (text: string | undefined, today: Date) => (text ? Number(text) : today.getFullYear())
const singleDay = (value: Date | null): Range | null => (value ? oneDay(value) : null)

/// The expressions in the order they are tried.
export const PATTERNS: DatePattern[] = [
  { source: '(\\d{4})[-./](\\d{1,2})[-./](\\d{1,2})', range: (m) => singleDay(calendarDate(+m[1], +m[2], +m[3])) },
  // A written year counts: "2024년 3월 5일" is that day of 2024.
  {
    source: '(?:(\\d{4})\\s*년\\s*)?(\\d{1,2})월\\s*(\\d{1,2})일',
    range: (m, today) => singleDay(calendarDate(yearOr(m[1], today), +m[2], +m[3])),
  },
  {
    source: '최근\\s*(\\d{1,3})\\s*일',
    range: (m, today) => (+m[1] >= 1 ? [shift(today, -(+m[1] - 1)), today] : null),
  },
  { source: '최근', range: (_m, today) => [shift(today, -6), today] },
  { source: '(\\d{1,3})\\s*일\\s*전', range: (m, today) => oneDay(shift(today, -m[1])) },
  {
    source: '(?:(\\d{4})\\s*년\\s*)?(\\d{1,2})월',
    range: (m, today) => (+m[2] > 12 ? null : monthOf(yearOr(m[1], today), +m[2])),
  },
  { source: '(?:그저께|그제)', range: (_m, today) => oneDay(shift(today, -2)) },
  { source: '어제', range: (_m, today) => oneDay(shift(today, -1)) },
  { source: '오늘', range: (_m, today) => oneDay(today) },
  // The weekend before the week: "이번 주말" is that Saturday and Sunday, not the week and a stray "말".
  { source: '이번\\s*주말', range: (_m, today) => weekendOf(mondayOf(today)) },
  { source: '(?:지난|저번)\\s*주말', range: (_m, today) => weekendOf(shift(mondayOf(today), -7)) },
  { source: '(?:이번\\s*주|금주)', range: (_m, today) => weekOf(mondayOf(today)) },
  { source: '(?:지난|저번)\\s*주', range: (_m, today) => weekOf(shift(mondayOf(today), -7)) },
  { source: '(?:이번\\s*달|이달)', range: (_m, today) => monthOf(today.getFullYear(), today.getMonth() + 1) },
  { source: '(?:지난|저번)\\s*달', range: (_m, today) => monthOf(today.getFullYear(), today.getMonth()) },
  { source: '올해', range: (_m, today) => [day(today.getFullYear(), 1, 1), day(today.getFullYear(), 12, 31)] },
]

const COMPILED = PATTERNS.map((pattern) => ({ pattern, regex: new RegExp(pattern.source + SUFFIX) }))

export interface DateQuery {
  dateStart: string | null
  dateEnd: string | null
  /// The query without the date phrase, whitespace collapsed.
  cleaned: string
  /// "updated" when the phrase said the card was changed then ("어제 수정한").
  field: 'created' | 'updated'
}

const collapse = (text: string) => text.replace(/\s+/g, ' ').trim()

/// The first local date expression's range as local "YYYY-MM-DD" days, and the query without it.
export function parseDateQuery(query: string, now: Date = new Date()): DateQuery {
  const today = day(now.getFullYear(), now.getMonth() + 1, now.getDate())
  for (const { pattern, regex } of COMPILED) {
    const match = regex.exec(query)
    if (!match) continue
    const range = pattern.range(match, today)
    if (!range) continue
    const participle = match[match.length - 1]
    return {
      dateStart: formatDateIso(range[0]),
      dateEnd: formatDateIso(range[1]),
      cleaned: collapse(query.slice(0, match.index) + ' ' + query.slice(match.index + match[0].length)),
      field: participle && UPDATED_WORDS.includes(participle) ? 'updated' : 'created',
    }
  }
  return { dateStart: null, dateEnd: null, cleaned: query, field: 'created' }
}

/// Time-of-day, weekend, weekday and "최근" words with their particle and participle.
export const DATE_VOCAB_RE = new RegExp(`(?:새벽|아침|오전|오후|저녁|밤|주말|평일|[일월화수목금토]요일|최근)(?:에|엔|의)?${PARTICIPLE}`, 'g')

/// The text without its date expression and without time-of-day, weekday and "최근" words.
export function stripDateVocabulary(text: string): string {
  return collapse(parseDateQuery(text).cleaned.replace(DATE_VOCAB_RE, ' '))
}
