/// Reading a conversation's references for a turn: each card or folder as it is now, or marked
/// deleted, with the references refreshed to current titles.
import { api } from '../../data/api'
import { buildProjectPath, type FolderNode } from '../../data/folderGraph'
import { getProjectItemsDeep, type DeepItem } from '../../data/rows/dashboardQueries'
import type { AttachedRef } from './chatAttachments'

export const ATTACH_FOLDER_READ_ITEMS = 120

export type AttachmentSource =
  | { type: 'item'; id: number; title: string; kind: 'memo' | 'todo'; completed: boolean; folderPath: string; content: string }
  | { type: 'folder'; title: string; items: DeepItem[]; totalCount: number }
  | { type: 'item' | 'folder'; title: string; kind?: 'memo' | 'todo'; missing: true }

async function folderNodes(): Promise<Map<number, FolderNode>> {
  try {
    const { projects } = await api.getProjects()
    return new Map(projects.map((folder) => [folder.id, { name: folder.name, parent_id: folder.parent_id }]))
  } catch {
    return new Map()
  }
}

function missing(ref: AttachedRef): { source: AttachmentSource; ref: AttachedRef } {
  const source: AttachmentSource = { type: ref.type, title: ref.title, missing: true, ...(ref.kind ? { kind: ref.kind } : {}) }
  return { source, ref: { ...ref, missing: true } }
}

async function loadOne(ref: AttachedRef, folders: Map<number, FolderNode>): Promise<{ source: AttachmentSource; ref: AttachedRef }> {
  if (ref.type === 'item') {
    const item = await api.getProjectItem(ref.id).catch(() => null)
    if (!item) return missing(ref)
    const kind = item.kind === 'todo' ? 'todo' : 'memo'
    const folderPath = folders.size > 0 ? buildProjectPath(folders, item.project_id) : ''
    return {
      source: { type: 'item', id: item.id, title: item.title, kind, completed: item.completed, folderPath, content: item.content },
      ref: { type: 'item', id: item.id, title: item.title, kind },
    }
  }
  const deep = await getProjectItemsDeep(ref.id, ATTACH_FOLDER_READ_ITEMS).catch(() => null)
  if (!deep) return missing(ref)
  const title = folders.get(ref.id)?.name || ref.title
  return { source: { type: 'folder', title, items: deep.items, totalCount: deep.total }, ref: { type: 'folder', id: ref.id, title } }
}

/// The references' sources in order and the references refreshed; never rejects.
export async function loadAttachmentSources(refs: readonly AttachedRef[]): Promise<{ sources: AttachmentSource[]; refreshed: AttachedRef[] }> {
  const folders = await folderNodes()
  const loaded = await Promise.all(refs.map((ref) => loadOne(ref, folders).catch(() => missing(ref))))
  return { sources: loaded.map((entry) => entry.source), refreshed: loaded.map((entry) => entry.ref) }
}
