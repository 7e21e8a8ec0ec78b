/// How folder, card, dependency and search-card rows become the objects the views receive.
import { cleanWebText } from '../textHelpers'
import { storedSourcesList } from '../storedSources'

export type Row = Record<string, unknown>

export interface ProjectObject {
  id: number
  uid: string
  name: string
  description: string | null
  status: string
  color: string | null
  parent_id: number | null
  sort_order: number
  collapsed: boolean
  default_card_w: number | null
  default_card_h: number | null
  item_count: number
  todo_count: number
  done_count: number
  system: boolean
  created_at: string | null
  updated_at: string | null
}

export interface ItemObject {
  id: number
  project_id: number
  uid: string
  kind: string
  title: string
  content: string
  completed: boolean
  completed_at: string | null
  hidden: boolean
  favorite: boolean
  start_date: string | null
  due_date: string | null
  show_on_calendar: boolean
  sort_order: number
  pos_x: number | null
  pos_y: number | null
  user_pos_x: number | null
  user_pos_y: number | null
  card_w: number | null
  card_h: number | null
  editor_w: number | null
  editor_h: number | null
  search_card_count: number
  created_at: string | null
  updated_at: string | null
}

export interface DepObject {
  id: number
  from_item_id: number
  to_item_id: number
}

export interface SearchCardSource {
  title?: string
  url?: string
  [member: string]: unknown
}

export interface SearchCardObject {
  id: number
  item_id: number
  keyword: string
  title: string
  summary: string
  query: string
  sources: SearchCardSource[]
  created_at: string | null
}

/// A column value as text; null and absent give the fallback.
export const text = (value: unknown, fallback = ''): string => (value === null || value === undefined ? fallback : String(value))
export const textOrNull = (value: unknown): string | null => (value === null || value === undefined ? null : String(value))
export const numberOrNull = (value: unknown): number | null => (value === null || value === undefined ? null : Number(value))
const numberOr = <T extends number | null>(value: unknown, fallback: T): number | T =>
  value === null || value === undefined || value === '' || Number.isNaN(Number(value)) ? fallback : Number(value)

/// "memo" for a memo, "todo" for every other stored kind, as the vault files read it.
export function cardKind(kind: unknown): 'memo' | 'todo' {
  return kind === 'memo' ? 'memo' : 'todo'
}

export function mapProjectRow(row: Row): ProjectObject {
  return {
    id: Number(row.id),
    uid: text(row.uid),
    name: text(row.name),
    description: textOrNull(row.description),
    status: text(row.status, 'active'),
    color: textOrNull(row.color),
    parent_id: numberOr(row.parent_id, null),
    sort_order: numberOr(row.sort_order, 0),
    collapsed: Boolean(row.collapsed),
    default_card_w: numberOr(row.default_card_w, null),
    default_card_h: numberOr(row.default_card_h, null),
    item_count: numberOr(row.item_count, 0),
    todo_count: numberOr(row.todo_count, 0),
    done_count: numberOr(row.done_count, 0),
    system: Boolean(row.system),
    created_at: textOrNull(row.created_at),
    updated_at: textOrNull(row.updated_at),
  }
}

export function mapItemRow(row: Row): ItemObject {
  return {
    id: Number(row.id),
    project_id: Number(row.project_id),
    uid: text(row.uid),
    kind: text(row.kind, 'todo'),
    title: text(row.title),
    content: text(row.content),
    completed: Boolean(row.completed),
    completed_at: textOrNull(row.completed_at),
    hidden: Boolean(row.hidden),
    favorite: Boolean(row.favorite),
    start_date: textOrNull(row.start_date),
    due_date: textOrNull(row.due_date),
    show_on_calendar: Boolean(row.show_on_calendar),
    sort_order: numberOr(row.sort_order, 0),
    pos_x: numberOr(row.pos_x, null),
    pos_y: numberOr(row.pos_y, null),
    user_pos_x: numberOr(row.user_pos_x, null),
    user_pos_y: numberOr(row.user_pos_y, null),
    card_w: numberOr(row.card_w, null),
    card_h: numberOr(row.card_h, null),
    editor_w: numberOr(row.editor_w, null),
    editor_h: numberOr(row.editor_h, null),
    search_card_count: numberOr(row.search_card_count, 0),
    created_at: textOrNull(row.created_at),
    updated_at: textOrNull(row.updated_at),
  }
}

export function mapDepRow(row: Row): DepObject {
  return { id: Number(row.id), from_item_id: Number(row.from_item_id), to_item_id: Number(row.to_item_id) }
}

function isSource(source: unknown): source is SearchCardSource {
  return source !== null && typeof source === 'object' && !Array.isArray(source)
}

function mapSource(source: SearchCardSource): SearchCardSource {
  return { ...source, title: cleanWebText(typeof source.title === 'string' ? source.title : '') }
}

export function mapCardRow(row: Row): SearchCardObject {
  return {
    id: Number(row.id),
    item_id: Number(row.item_id),
    keyword: cleanWebText(text(row.keyword)),
    title: cleanWebText(text(row.title)),
    summary: cleanWebText(text(row.summary)),
    query: text(row.query),
    sources: storedSourcesList(row.sources).filter(isSource).map(mapSource),
    created_at: textOrNull(row.created_at),
  }
}
