/// What one folder's profile is generated from: its place in the tree, a digest of its direct cards,
/// the user's folder-information memo, and the hash of all of it that tells whether it changed.
import { getDb } from '../../data/db'
import { buildProjectPath, type FolderNode } from '../../data/folderGraph'
import { FOLDER_INFO_TITLE } from '../../data/search/itemSearch'
import { sha256Hex } from '../../data/vaultNames'

export const DIGEST_MAX_ITEMS = 60
export const DIGEST_MAX_CHARS = 8000
export const ITEM_EXCERPT_CHARS = 300
export const FOLDER_INFO_MAX_CHARS = 4000
export const FOLDER_INFO_MEMO_TITLE = FOLDER_INFO_TITLE
const FOLDER_INFO_MAX_MEMOS = 8

export interface FolderSnapshot {
  id: number
  uid: string
  name: string
  description: string | null
  status: string
  parent_id: number | null
  path: string
  depth: number
  childUids: string[]
  digest: string
  folderInfo: string | null
  sourceHash: string
}

interface DigestItem {
  kind: string
  title: string
  content: string
  completed: number
}

/// True for a memo title that marks the folder-information memo.
export function isFolderInfoMemoTitle(title: string | null | undefined): boolean {
  return (title ?? '').trim() === FOLDER_INFO_MEMO_TITLE
}

const ITEM_ORDER = 'ORDER BY COALESCE(content_updated_at, updated_at) DESC, uid'

/// One line per card, newest content first: "- [label] title: excerpt", cut to the digest's limits.
export function buildFolderDigest(items: DigestItem[]): string {
  const lines = items.slice(0, DIGEST_MAX_ITEMS).map((item) => {
    const label = item.kind === 'memo' ? '메모' : item.completed ? '할일(완료)' : '할일'
    const excerpt = item.content.replace(/\s+/g, ' ').trim().slice(0, ITEM_EXCERPT_CHARS)
    return `- [${label}] ${item.title || '(제목 없음)'}` + (excerpt ? `: ${excerpt}` : '')
  })
  return lines.join('\n').slice(0, DIGEST_MAX_CHARS)
}

async function loadDigest(folderId: number): Promise<string> {
  const db = await getDb()
  const items = await db.select<DigestItem>(
    `SELECT kind, title, content, completed FROM project_items WHERE project_id = ? ${ITEM_ORDER} LIMIT ?`,
    [folderId, DIGEST_MAX_ITEMS],
  )
  return buildFolderDigest(items.map((item) => ({ ...item, title: String(item.title ?? ''), content: String(item.content ?? '') })))
}

/// The first non-blank folder-information memo of the folder, trimmed and cut; null without one.
export async function loadFolderInfoContent(folderId: number): Promise<string | null> {
  const db = await getDb()
  const memos = await db.select<{ content: string }>(
    `SELECT content FROM project_items WHERE project_id = ? AND kind = 'memo' AND trim(title) = ? ${ITEM_ORDER} LIMIT ?`,
    [folderId, FOLDER_INFO_MEMO_TITLE, FOLDER_INFO_MAX_MEMOS],
  )
  for (const memo of memos) {
    const content = String(memo.content ?? '').replace(/\r\n?/g, '\n').trim()
    if (content) return content.slice(0, FOLDER_INFO_MAX_CHARS)
  }
  return null
}

/// The hash of the inputs a generation reads, in a fixed key order.
export function snapshotHash(snapshot: Omit<FolderSnapshot, 'sourceHash' | 'id' | 'uid' | 'parent_id' | 'depth'>): string {
  const input: Record<string, unknown> = {
    name: snapshot.name,
    description: snapshot.description ?? '',
    status: snapshot.status,
    path: snapshot.path,
    children: snapshot.childUids,
    digest: snapshot.digest,
  }
  if (snapshot.folderInfo !== null) input.folderInfo = snapshot.folderInfo
  return sha256Hex(JSON.stringify(input))
}

interface FolderRow {
  id: number
  uid: string | null
  name: string
  description: string | null
  status: string
  parent_id: number | null
  system: number
}

/// Every non-system folder with a uid, by id. Cards and folder information are read only for the
/// selected folders (all when null); the others get an empty digest, enough to compare against.
export async function loadSnapshots(selectedIds: number[] | null): Promise<FolderSnapshot[]> {
  const db = await getDb()
  const rows = await db.select<FolderRow>('SELECT id, uid, name, description, status, parent_id, system FROM projects ORDER BY id')
  const tree = new Map<number, FolderNode>(rows.map((row) => [Number(row.id), { name: String(row.name ?? ''), parent_id: row.parent_id === null ? null : Number(row.parent_id) }]))
  const folders = rows.filter((row) => !row.system && row.uid)
  const selected = selectedIds === null ? null : new Set(selectedIds)
  const snapshots: FolderSnapshot[] = []
  for (const row of folders) {
    const id = Number(row.id)
    const path = buildProjectPath(tree, id)
    const childUids = folders.filter((child) => child.parent_id !== null && Number(child.parent_id) === id).map((child) => String(child.uid)).sort()
    const wanted = selected === null || selected.has(id)
    const base = {
      id,
      uid: String(row.uid),
      name: String(row.name ?? ''),
      description: row.description === null || row.description === undefined ? null : String(row.description),
      status: String(row.status ?? ''),
      parent_id: row.parent_id === null ? null : Number(row.parent_id),
      path,
      depth: Math.max(0, path.split('/').length - 1),
      childUids,
      digest: wanted ? await loadDigest(id) : '',
      folderInfo: wanted ? await loadFolderInfoContent(id) : null,
    }
    snapshots.push({ ...base, sourceHash: snapshotHash(base) })
  }
  return snapshots
}
