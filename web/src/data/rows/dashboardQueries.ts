/// Read-only card lists of the home dashboard, the todo panel and the chat. A read given a handle
/// goes through it, else through the shared one.
import type { Database } from '../../host'
import { firstChecklistLine, parseChecklist } from '../checklist'
import { getDb } from '../db'
import { buildProjectPath, type FolderNode } from '../folderGraph'
import { buildSnippet } from '../textHelpers'
import { INBOX_FOLDER_TITLE, INBOX_PROJECT_UID } from '../vaultNames'
import { SUBTREE_CTE } from './queries'
import { cardKind, type Row } from './rowMappers'

export interface FavoriteItem {
  id: number
  project_id: number
  project_name: string
  kind: 'todo' | 'memo'
  title: string
  snippet: string
  first_item: string
}

export interface RecentMemo {
  id: number
  project_id: number
  project_name: string
  title: string
  snippet: string
}

export interface RemainingTodo {
  id: number
  project_id: number
  project_name: string
  project_path: string
  title: string
  snippet: string
  first_item: string
  checklist_items: { text: string; checked: boolean }[]
  due_date: string | null
  updated_at: string | null
}

export interface DeepItem {
  id: number
  kind: 'todo' | 'memo'
  title: string
  content: string
  completed: boolean
  project_path: string
}

const NEWEST_FIRST = 'ORDER BY i.updated_at DESC, i.id DESC'
const WITH_FOLDER = 'SELECT i.*, p.name AS project_name FROM project_items i LEFT JOIN projects p ON p.id = i.project_id'

const DUE_FIRST = "ORDER BY (i.due_date IS NULL OR i.due_date = ''), i.due_date ASC, i.updated_at DESC, i.id DESC"

const firstLine = (text: string): string => text.split('\n')[0]

export async function getFavoriteItems(db?: Database): Promise<FavoriteItem[]> {
  const handle = await (db ?? getDb())
  const rows = await handle.select<Row>(`${WITH_FOLDER} WHERE i.favorite = 1 AND i.hidden = 0 ${NEWEST_FIRST}`)
  return rows.map((row) => {
    const kind = cardKind(row.kind)
    const content = String(row.content ?? '')
    return {
      id: Number(row.id),
      project_id: Number(row.project_id),
      project_name: String(row.project_name ?? ''),
      kind,
      title: String(row.title ?? ''),
      snippet: buildSnippet(content, ''),
      first_item: kind === 'todo' ? firstChecklistLine(content) : '',
    }
  })
}

export async function getRecentMemos(limit = 5, db?: Database): Promise<RecentMemo[]> {
  const handle = await (db ?? getDb())
  const rows = await handle.select<Row>(`${WITH_FOLDER} WHERE i.kind = 'memo' AND i.hidden = 0 ${NEWEST_FIRST} LIMIT ?`, [limit])
  return rows.map((row) => ({
    id: Number(row.id),
    project_id: Number(row.project_id),
    project_name: String(row.project_name ?? ''),
    title: String(row.title ?? ''),
    snippet: buildSnippet(String(row.content ?? ''), ''),
  }))
}

async function folderMap(db?: Database): Promise<Map<number, FolderNode & { uid: string | null; system: number }>> {
  const handle = await (db ?? getDb())
  const rows = await handle.select<{ id: number; name: string | null; parent_id: number | null; uid: string | null; system: number }>(
    'SELECT id, name, parent_id, uid, system FROM projects',
  )
  return new Map(rows.map((row) => [row.id, { name: row.name ?? '', parent_id: row.parent_id, uid: row.uid, system: row.system }]))
}

/// Open todo cards: earliest due first, cards without a due date last.
export async function getRemainingTodos(limit = 10, db?: Database): Promise<RemainingTodo[]> {
  const handle = await (db ?? getDb())
  // The order picks ids first: sorting the whole rows of every open todo, bodies and folder names
  // included, took several times longer over a large vault.
  const open = `SELECT i.id FROM project_items i WHERE i.kind = 'todo' AND i.completed = 0 AND i.hidden = 0 ${DUE_FIRST} LIMIT ?`
  const [rows, folders] = await Promise.all([handle.select<Row>(`${WITH_FOLDER} WHERE i.id IN (${open}) ${DUE_FIRST}`, [limit]), folderMap(handle)])
  return rows.map((row) => {
    const projectId = Number(row.project_id)
    const folder = folders.get(projectId)
    const inInbox = Boolean(folder && (folder.system || folder.uid === INBOX_PROJECT_UID))
    const content = String(row.content ?? '')
    const entries = inInbox ? [] : parseChecklist(content)
    return {
      id: Number(row.id),
      project_id: projectId,
      project_name: inInbox ? INBOX_FOLDER_TITLE : String(row.project_name ?? ''),
      project_path: inInbox ? INBOX_FOLDER_TITLE : buildProjectPath(folders, projectId),
      title: String(row.title ?? ''),
      snippet: buildSnippet(content, ''),
      first_item: inInbox ? '' : firstChecklistLine(content),
      checklist_items: entries.map((entry) => ({ text: firstLine(entry.text), checked: entry.checked })),
      due_date: row.due_date === null || row.due_date === undefined ? null : String(row.due_date),
      updated_at: row.updated_at === null || row.updated_at === undefined ? null : String(row.updated_at),
    }
  })
}

/// The visible cards of the folder and every folder below it, newest first, with the count of all.
export async function getProjectItemsDeep(projectId: number, limit = 120): Promise<{ items: DeepItem[]; total: number } | null> {
  const db = await getDb()
  const [exists] = await db.select('SELECT 1 FROM projects WHERE id = ?', [projectId])
  if (!exists) return null
  const inSubtree = 'i.project_id IN (SELECT id FROM subtree) AND i.hidden = 0'
  const rows = await db.select<Row>(`${SUBTREE_CTE} SELECT i.* FROM project_items i WHERE ${inSubtree} ${NEWEST_FIRST} LIMIT ?`, [projectId, limit])
  const [count] = await db.select<{ total: number }>(`${SUBTREE_CTE} SELECT COUNT(*) AS total FROM project_items i WHERE ${inSubtree}`, [projectId])
  const folders = await folderMap()
  return {
    items: rows.map((row) => ({
      id: Number(row.id),
      kind: cardKind(row.kind),
      title: String(row.title ?? ''),
      content: String(row.content ?? ''),
      completed: Boolean(row.completed),
      project_path: buildProjectPath(folders, Number(row.project_id)),
    })),
    total: Number(count?.total ?? 0),
  }
}
