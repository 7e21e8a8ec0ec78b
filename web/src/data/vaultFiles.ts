/// The text of folder, card and tombstone files: YAML front matter and a markdown body.
import { parse } from 'yaml'
import { frontmatterYaml } from './frontmatterYaml'
import { formatDateIso } from './localTime'
import { parseSimpleMapping } from './simpleYamlMapping'
import { UID_RE } from './vaultNames'
import { msToRfc3339 } from './vaultTime'

export interface ItemLayout {
  sort?: number
  x?: number
  y?: number
  ux?: number
  uy?: number
  w?: number
  h?: number
  ew?: number
  eh?: number
}

const LAYOUT_KEYS = ['sort', 'x', 'y', 'ux', 'uy', 'w', 'h', 'ew', 'eh'] as const

export interface ItemFrontmatter {
  id: string
  kind: 'memo' | 'todo'
  title: string
  completed: boolean
  completed_at?: string | null
  hidden: boolean
  favorite: boolean
  summary?: string | null
  start?: string | null
  due?: string | null
  calendar?: true
  deps?: string[]
  xlinks?: string[]
  created?: string | null
  updated?: string | null
  layout?: ItemLayout
}

export type FolderStatus = 'active' | 'done' | 'archived'

export interface FolderFrontmatter {
  id: string
  title: string
  description?: string | null
  status: FolderStatus
  color?: string | null
  sort?: number
  collapsed?: true
  card_w?: number | null
  card_h?: number | null
  system?: 'inbox'
  created?: string | null
  updated?: string | null
}

export type TombstoneType = 'item' | 'project' | 'card' | 'attachment'
export interface Tombstone {
  type: TombstoneType
  deleted_at: string
}

/// A read that the caller may skip: the message says why.
export class VaultFormatError extends Error {}

const ITEM_KEYS = ['id', 'kind', 'title', 'completed', 'completed_at', 'hidden', 'favorite', 'summary', 'start', 'due',
  'calendar', 'deps', 'xlinks', 'created', 'updated', 'layout'] as const
const FOLDER_KEYS = ['id', 'title', 'description', 'status', 'color', 'sort', 'collapsed', 'card_w', 'card_h', 'system',
  'created', 'updated'] as const

/// Drops null and absent members, empty lists and nested mappings that end up empty.
function compact(value: object, order: readonly string[]): Record<string, unknown> {
  const out: Record<string, unknown> = {}
  for (const key of order) {
    const member = (value as Record<string, unknown>)[key]
    if (member === null || member === undefined) continue
    if (Array.isArray(member)) {
      if (member.length > 0) out[key] = member
    } else if (typeof member === 'object') {
      const nested = compact(member, Object.keys(member))
      if (Object.keys(nested).length > 0) out[key] = nested
    } else {
      out[key] = member
    }
  }
  return out
}

function frontmatterBlock(mapping: Record<string, unknown>): string {
  return `---\n${frontmatterYaml(mapping)}---`
}

/// The layout mapping: the finite numbers among the columns, `sort` left out when 0.
export function buildLayout(columns: Partial<Record<(typeof LAYOUT_KEYS)[number], number | null | undefined>>): ItemLayout {
  const layout: ItemLayout = {}
  for (const key of LAYOUT_KEYS) {
    const value = columns[key]
    if (typeof value !== 'number' || !Number.isFinite(value)) continue
    if (key === 'sort' && value === 0) continue
    layout[key] = value
  }
  return layout
}

/// A card file: front matter, then an empty line and the body when the body is not empty.
export function serializeItemFile(front: ItemFrontmatter, body: string): string {
  const block = frontmatterBlock(compact(front, ITEM_KEYS))
  return body ? `${block}\n\n${body}` : block
}

export function serializeFolderFile(front: FolderFrontmatter): string {
  return frontmatterBlock(compact({ ...front, sort: front.sort || undefined }, FOLDER_KEYS))
}

/// The YAML mapping and the body of a file, or a VaultFormatError.
export function splitFrontmatter(text: string): { data: Record<string, unknown>; body: string } {
  const open = /^---\r?\n/.exec(text)
  if (!open) throw new VaultFormatError('frontmatter가 없습니다')
  const rest = text.slice(open[0].length)
  const close = /^---[ \t]*(?:\r?\n|$)/m.exec(rest)
  if (!close) throw new VaultFormatError('frontmatter가 없습니다')
  const yamlText = rest.slice(0, close.index)
  // One line break after the fence is the separator; cut past it rather than copy the body.
  let bodyStart = close.index + close[0].length
  if (rest.startsWith('\n', bodyStart)) bodyStart += 1
  else if (rest.startsWith('\r\n', bodyStart)) bodyStart += 2
  const body = rest.slice(bodyStart)
  let data: unknown
  try {
    // Explicit !!timestamp tags resolve as known tags; untagged times stay texts, as YAML 1.2 says.
    // What the writer produces is read without the library, which costs most of an import.
    data = parseSimpleMapping(yamlText) ?? parse(yamlText)
  } catch (error) {
    throw new VaultFormatError(error instanceof Error ? error.message : String(error))
  }
  if (data === null || typeof data !== 'object' || Array.isArray(data) || data instanceof Date) {
    throw new VaultFormatError('frontmatter 형식이 잘못됐습니다')
  }
  return { data: data as Record<string, unknown>, body }
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : ''
}

function textOrNull(value: unknown): string | null {
  return typeof value === 'string' ? value : null
}

function normalizeDate(value: unknown): string | null {
  if (typeof value === 'string') return value || null
  if (value instanceof Date && !Number.isNaN(value.getTime())) {
    // A bare date tag is midnight UTC; its calendar day is the one written, in every time zone.
    const isBareDate = value.getUTCHours() === 0 && value.getUTCMinutes() === 0 && value.getUTCSeconds() === 0 && value.getUTCMilliseconds() === 0
    return isBareDate ? value.toISOString().slice(0, 10) : formatDateIso(value)
  }
  return null
}

function normalizeDateTime(value: unknown): string | null {
  if (typeof value === 'string') return value || null
  if (value instanceof Date && !Number.isNaN(value.getTime())) return msToRfc3339(value.getTime())
  return null
}

function finite(value: unknown): number | undefined {
  return typeof value === 'number' && Number.isFinite(value) ? value : undefined
}

function uidList(value: unknown): string[] | undefined {
  return Array.isArray(value) ? value.filter((v): v is string => typeof v === 'string' && UID_RE.test(v)) : undefined
}

function parseLayout(value: unknown): ItemLayout | undefined {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return undefined
  const layout: ItemLayout = {}
  for (const key of LAYOUT_KEYS) {
    const number = finite((value as Record<string, unknown>)[key])
    if (number !== undefined) layout[key] = number
  }
  return Object.keys(layout).length > 0 ? layout : undefined
}

function requireUid(value: unknown, message: string): string {
  if (typeof value !== 'string' || !UID_RE.test(value)) throw new VaultFormatError(message + String(value))
  return value
}

/// The normalised front matter and the body of a card file.
export function parseItemFile(fileText: string): { front: ItemFrontmatter; body: string } {
  const { data, body } = splitFrontmatter(fileText)
  const completed = data.completed === true
  const front: ItemFrontmatter = {
    id: requireUid(data.id, '잘못된 아이템 id: '),
    kind: data.kind === 'memo' ? 'memo' : 'todo',
    title: text(data.title),
    completed,
    completed_at: completed ? normalizeDateTime(data.completed_at) : null,
    hidden: data.hidden === true,
    favorite: data.favorite === true,
    summary: textOrNull(data.summary),
    start: normalizeDate(data.start),
    due: normalizeDate(data.due),
    created: normalizeDateTime(data.created),
    updated: normalizeDateTime(data.updated),
  }
  if (data.calendar === true) front.calendar = true
  const deps = uidList(data.deps)
  if (deps) front.deps = deps
  const xlinks = uidList(data.xlinks)
  if (xlinks) front.xlinks = xlinks
  const layout = parseLayout(data.layout)
  if (layout) front.layout = layout
  return { front, body }
}

/// The normalised front matter of a folder file; a body is ignored.
export function parseFolderFile(fileText: string): FolderFrontmatter {
  const { data } = splitFrontmatter(fileText)
  const front: FolderFrontmatter = {
    id: requireUid(data.id, '잘못된 폴더 id: '),
    title: text(data.title),
    description: textOrNull(data.description),
    status: data.status === 'done' || data.status === 'archived' ? data.status : 'active',
    color: textOrNull(data.color),
    card_w: finite(data.card_w) ?? null,
    card_h: finite(data.card_h) ?? null,
    created: normalizeDateTime(data.created),
    updated: normalizeDateTime(data.updated),
  }
  const sort = finite(data.sort)
  if (sort !== undefined) front.sort = sort
  if (data.collapsed === true) front.collapsed = true
  if (data.system === 'inbox') front.system = 'inbox'
  return front
}

const TOMBSTONE_TYPES: readonly TombstoneType[] = ['item', 'project', 'card', 'attachment']

export function serializeTombstone(tombstone: Tombstone): string {
  return JSON.stringify({ type: tombstone.type, deleted_at: tombstone.deleted_at })
}

export function parseTombstone(textValue: string): Tombstone | null {
  try {
    const data = JSON.parse(textValue) as Record<string, unknown>
    if (TOMBSTONE_TYPES.includes(data.type as TombstoneType) && typeof data.deleted_at === 'string') {
      return { type: data.type as TombstoneType, deleted_at: data.deleted_at }
    }
  } catch {
    // Not JSON: no tombstone.
  }
  return null
}

export { storedSourcesList } from './storedSources'

/// One search card as its file stores it; times already in vault form.
export interface SearchCardFileEntry {
  keyword: string
  title: string
  summary: string
  query: string
  sources: unknown[]
  created: string | null
}

/// The search-card file of one card: its uid and its cards in stored order, indented by two spaces.
export function serializeItemCardsFile(itemUid: string, cards: SearchCardFileEntry[]): string {
  const entries = cards.map(({ keyword, title, summary, query, sources, created }) => ({ keyword, title, summary, query, sources, created }))
  return JSON.stringify({ item: itemUid, cards: entries }, null, 2)
}

const SIDECAR_KEYS = ['id', 'item', 'original_name', 'mime', 'size_bytes', 'width', 'height', 'display_path',
  'original_path', 'display_size_bytes', 'display_width', 'display_height', 'description', 'created'] as const

/// An attachment's metadata as its sidecar stores it; `created` in vault form.
export type AttachmentSidecar = Partial<Record<(typeof SIDECAR_KEYS)[number], string | number | null>>

/// The sidecar text: every member in fixed order, absent ones as null, indented by two spaces.
export function serializeAttachmentSidecar(sidecar: AttachmentSidecar): string {
  return JSON.stringify(Object.fromEntries(SIDECAR_KEYS.map((key) => [key, sidecar[key] ?? null])), null, 2)
}

/// The sidecar path of a display path: its final extension replaced by ".json". Null when the path
/// has no extension or already ends in ".json", since the sidecar would then overwrite the image.
export function sidecarRel(displayPath: string): string | null {
  const match = /\.([A-Za-z0-9]+)$/.exec(displayPath)
  if (!match || match[1].toLowerCase() === 'json') return null
  return displayPath.slice(0, match.index) + '.json'
}
