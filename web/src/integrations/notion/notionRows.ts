/// The rows of a "notion-query-data-sources" answer, which comes as JSON in several wrappings, as
/// JSON inside text, or as a markdown table.
import { balancedEnd } from './jsonBlocks'
import type { NotionCell, NotionProperty, NotionRow, NotionRowsResult } from './notionDatabaseModel'
import { normalizeNotionPageId, notionUrlFromId } from './notionIds'
import { isJsonObject, parseJson } from './notionKind'
import { contentField, notionContentText } from './notionParsers'
import { normalizeRowCell } from './notionRowCells'

type JsonObject = Record<string, unknown>

const MAX_TEXT_BLOCKS = 20
const NOT_ROW_FIELDS = new Set(['url', 'page_url', 'id'])
const SEPARATOR_LINE = /^\|?\s*:?-{2,}/
const WHOLE_LINK = /^\[([^\]]*)\]\((https?:[^)\s]*)\)$/i

// The candidate in a shape that holds a `results` list, or null.
function rowsShape(candidate: unknown): JsonObject | null {
  if (Array.isArray(candidate)) return candidate.every(isJsonObject) ? { results: candidate } : null
  if (!isJsonObject(candidate)) return null
  if (Array.isArray(candidate.results)) return candidate
  if (Array.isArray(candidate.rows)) return { ...candidate, results: candidate.rows }
  const data = candidate.data
  if (isJsonObject(data) && Array.isArray(data.results)) return { ...candidate, ...data }
  if (isJsonObject(data) && Array.isArray(data.rows)) return { ...candidate, ...data, results: data.rows }
  return null
}

function* rowCandidates(structured: unknown, text: string): Generator<unknown> {
  if (structured !== undefined) yield structured
  const trimmed = text.trim()
  if (trimmed.startsWith('{') || trimmed.startsWith('[')) {
    const whole = parseJson(trimmed)
    if (whole !== undefined) yield whole
  }
  let from = text.indexOf('{')
  for (let taken = 0; from >= 0 && taken < MAX_TEXT_BLOCKS; taken++) {
    const end = balancedEnd(text, from)
    if (end < 0) return
    const block = parseJson(text.slice(from, end + 1))
    if (block !== undefined) yield block
    from = text.indexOf('{', end + 1)
  }
}

/// The object holding the `results` list of a rows answer, from its structured content, its whole
/// text as JSON, or one of the first 20 brace blocks of the text; null when none has rows.
export function findRowsObject(structured: unknown, text: string): JsonObject | null {
  for (const candidate of rowCandidates(structured, text)) {
    const shape = rowsShape(candidate)
    if (shape) return shape
  }
  return null
}

const cellsOf = (line: string) => line.trim().replace(/^\|/, '').replace(/\|$/, '').split('|').map((cell) => cell.trim())

/// The rows of a markdown table: a link cell stands for its label and gives the row its address,
/// as does a "url" column, which is not kept as a value.
export function parseMarkdownTableRows(text: string): NotionRow[] {
  const lines = text.split('\n').filter((line) => line.trim().startsWith('|'))
  if (lines.length < 2) return []
  const [header, ...body] = lines.map(cellsOf)
  return body
    .filter((_, index) => !SEPARATOR_LINE.test(lines[index + 1].trim()))
    .map((cells) => {
      let url = ''
      const values: Record<string, string> = {}
      header.forEach((column, index) => {
        let value = cells[index] ?? ''
        const link = WHOLE_LINK.exec(value)
        if (link) {
          value = link[1]
          url ||= link[2]
        }
        if (column.toLowerCase() === 'url') url ||= value
        else values[column] = value
      })
      return { url, id: normalizeNotionPageId(url) ?? '', values }
    })
}

function unparsed(message: string): NotionRowsResult {
  return { status: 'unparsed', rows: [], hasMore: false, unparsed: message }
}

const textField = (source: JsonObject, name: string) => (typeof source[name] === 'string' && source[name] ? (source[name] as string) : '')

function entryRow(entry: JsonObject, properties: NotionProperty[]): NotionRow | null {
  const fields: JsonObject = isJsonObject(entry.properties) ? { ...entry.properties } : entry
  if (fields !== entry) {
    const address = textField(entry, 'url') || textField(entry, 'page_url')
    if (address) fields.url = address
  }
  const entryId = typeof entry.id === 'string' ? normalizeNotionPageId(entry.id) : null
  const url = textField(fields, 'url') || textField(fields, 'page_url') || (entryId ? notionUrlFromId(entryId) : '')
  const cells: Record<string, NotionCell> = {}
  const values: Record<string, string> = {}
  for (const [name, value] of Object.entries(fields)) {
    if (NOT_ROW_FIELDS.has(name)) continue
    cells[name] = normalizeRowCell(value, properties.find((property) => property.name === name)?.type ?? 'text')
    values[name] = cells[name].text
  }
  const urlId = normalizeNotionPageId(url)
  const rawId = entry.id === undefined || entry.id === null ? '' : String(entry.id)
  if (!Object.values(values).some(Boolean) && !rawId && !urlId) return null
  return { url, id: urlId ?? rawId, values, cells }
}

/// The rows of a query answer, each cell read with the type its data-source property gives.
/// An answer that cannot be read is "unparsed", never an error.
export function parseQueryRows(structured: unknown, text: string, properties: NotionProperty[]): NotionRowsResult {
  const value = structured !== undefined ? structured : parseJson(text)
  // JSON without a text field is its own content: read as it is, not written out and parsed again.
  const whole = Array.isArray(value) || (isJsonObject(value) && contentField(value) === null)
  const content = whole ? '' : notionContentText(structured, text)
  const found = findRowsObject(whole ? value : structured, content)
  if (found && Array.isArray(found.results)) {
    const rows: NotionRow[] = []
    for (const entry of found.results) {
      if (!isJsonObject(entry)) return unparsed('행 응답에 올바르지 않은 항목이 있습니다.')
      const row = entryRow(entry, properties)
      if (!row) return unparsed('행의 속성과 식별자를 해석하지 못했습니다.')
      rows.push(row)
    }
    return { status: 'success', rows, hasMore: found.has_more === true, unparsed: '' }
  }
  const tableRows = parseMarkdownTableRows(content)
  if (tableRows.length > 0) return { status: 'success', rows: tableRows, hasMore: false, unparsed: '' }
  return unparsed(text.trim() || '노션 행 응답의 구조를 해석하지 못했습니다.')
}
