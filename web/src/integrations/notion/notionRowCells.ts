/// Property values of Notion rows, which come as plain strings, JSON text or Notion's nested value
/// objects, normalised into a cell's text, list items, inline markdown, checkbox state and links.
import type { NotionCell, NotionLink } from './notionDatabaseModel'
import { normalizeNotionPageId, notionUrlFromId } from './notionIds'
import { isJsonObject, parseJson } from './notionKind'
import { markdownLink } from './markdownLink'

type JsonObject = Record<string, unknown>

const RICH_TYPES = ['title', 'rich_text']
const LIST_AS_JSON_TYPES = ['multi_select', 'people', 'relation', 'files']
const WEB_ADDRESS = /^https?:\/\/\S+$/i
const CHECKED = new Map<unknown, boolean>([
  [true, true],
  ['true', true],
  ['__YES__', true],
  [1, true],
  [false, false],
  ['false', false],
  ['__NO__', false],
  [0, false],
])

const isString = (value: unknown): value is string => typeof value === 'string'
// An object whose `type` names one of its own fields keeps its value there.
const typedField = (value: JsonObject) => (isString(value.type) && value.type !== '' && Object.hasOwn(value, value.type) ? value.type : null)
const joinTexts = (members: unknown[]) => members.map(normalizeRowValue).join('')

function objectText(value: JsonObject): string {
  if (isString(value.plain_text)) return value.plain_text
  if (isJsonObject(value.text) && isString(value.text.content)) return value.text.content
  if (isString(value.name)) return value.name
  const field = typedField(value)
  if (field) {
    const inner = value[field]
    return RICH_TYPES.includes(field) && Array.isArray(inner) ? joinTexts(inner) : normalizeRowValue(inner)
  }
  if (isString(value.start)) return isString(value.end) && value.end ? `${value.start} ~ ${value.end}` : value.start
  for (const name of ['title', 'url', 'id']) {
    if (isString(value[name])) return value[name]
  }
  try {
    return (JSON.stringify(value) ?? '').slice(0, 200)
  } catch {
    return ''
  }
}

/// The plain text of any property value.
export function normalizeRowValue(value: unknown): string {
  if (value === undefined || value === null) return ''
  if (isString(value)) return value
  if (typeof value === 'number' || typeof value === 'boolean') return String(value)
  if (Array.isArray(value)) return value.map(normalizeRowValue).filter(Boolean).join(', ')
  if (isJsonObject(value)) return objectText(value)
  return ''
}

/// The value inside Notion's `{ type, [type]: value }` wrappers.
export function propertyPayload(value: unknown): unknown {
  let payload = value
  for (let field = isJsonObject(payload) ? typedField(payload) : null; field; field = isJsonObject(payload) ? typedField(payload) : null) {
    payload = (payload as JsonObject)[field]
  }
  return payload
}

function linkAddress(member: JsonObject): string {
  if (isString(member.href)) return member.href
  const text = member.text
  return isJsonObject(text) && isJsonObject(text.link) && isString(text.link.url) ? text.link.url : ''
}

// A rich-text part as inline markdown: a link when it has a web address, else its text with
// markdown's special characters escaped; then its bold, italic and strikethrough marks.
function richTextMarkdown(member: unknown): string {
  const text = normalizeRowValue(member)
  if (!isJsonObject(member)) return text.replace(/[\\`*_[\]<>]/g, '\\$&')
  const address = linkAddress(member)
  let out = /^https?:\/\//i.test(address) ? markdownLink(text, address) : text.replace(/[\\`*_[\]<>]/g, '\\$&')
  const marks = isJsonObject(member.annotations) ? member.annotations : {}
  if (marks.bold) out = `**${out}**`
  if (marks.italic) out = `*${out}*`
  if (marks.strikethrough) out = `~~${out}~~`
  return out
}

function memberAddress(member: unknown, type: string): string {
  if (isString(member)) return WEB_ADDRESS.test(member) ? member : ''
  if (!isJsonObject(member)) return ''
  for (const candidate of [member.url, member.href, isJsonObject(member.file) ? member.file.url : undefined, isJsonObject(member.external) ? member.external.url : undefined]) {
    if (isString(candidate)) return candidate
  }
  const id = type === 'relation' && isString(member.id) ? normalizeNotionPageId(member.id) : null
  return id ? notionUrlFromId(id) : ''
}

function cellLinks(payload: unknown, type: string): NotionLink[] {
  const links: NotionLink[] = []
  for (const member of Array.isArray(payload) ? payload : [payload]) {
    const url = memberAddress(member, type)
    if (/^https?:\/\//i.test(url)) links.push({ label: normalizeRowValue(member) || url, url })
  }
  return links
}

/// The cell of a property value; `fallbackType` is the schema's type for values that carry none.
export function normalizeRowCell(value: unknown, fallbackType: string): NotionCell {
  const type = (isJsonObject(value) && isString(value.type) && value.type) || fallbackType
  let payload = propertyPayload(value)
  if (isString(payload) && LIST_AS_JSON_TYPES.includes(type)) {
    const parsed = parseJson(payload)
    if (Array.isArray(parsed)) payload = parsed
  }
  const rich = Array.isArray(payload) && RICH_TYPES.includes(type)
  const cell: NotionCell = {
    text: rich ? joinTexts(payload as unknown[]) : normalizeRowValue(payload),
    items: Array.isArray(payload) ? payload.map(normalizeRowValue) : [],
  }
  if (rich) cell.markdown = (payload as unknown[]).map(richTextMarkdown).join('')
  if (typeof payload === 'boolean' || type === 'checkbox') {
    const checked = CHECKED.get(payload)
    if (checked !== undefined) {
      cell.checked = checked
      cell.text = checked ? '☑' : '☐'
    }
  }
  const links = cellLinks(payload, type)
  if (links.length > 0 && cell.markdown === undefined) cell.links = links
  return cell
}
