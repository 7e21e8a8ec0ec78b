/// The folders and cards the chat saves notes into.
import { api, type ItemObject, type ProjectObject } from '../../data/api'

/// Receives notes when the user names no folder.
export const DEFAULT_CHAT_FOLDER = 'AI 메모'
const FOLDER_NAME_CHARS = 50
const ITEM_TITLE_CHARS = 80
const ITEM_CONTENT_CHARS = 20_000

const compared = (name: string) => name.trim().toLowerCase()

/// The folder with this name (trimmed, any case), else with `exact` nothing, else the first folder in
/// list order whose name contains the query or stands whole inside it, so "서버 폴더" finds "서버".
export async function findFolderByName(name: string, options: { exact?: boolean } = {}): Promise<ProjectObject | null> {
  const query = compared(name)
  if (!query) return null
  const { projects } = await api.getProjects()
  const exact = projects.find((folder) => compared(folder.name) === query)
  if (exact || options.exact) return exact ?? null
  return (
    projects.find((folder) => {
      const folderName = compared(folder.name)
      return folderName !== '' && (folderName.includes(query) || query.includes(folderName))
    }) ?? null
  )
}

/// A new top-level folder.
export function createChatFolder(name: string): Promise<ProjectObject> {
  return api.createProject({ name: name.trim().slice(0, FOLDER_NAME_CHARS), parent_id: null })
}

/// The named folder (or "AI 메모" for no name), created when no folder matches.
export async function resolveOrCreateFolder(name: string | null): Promise<{ id: number; name: string; created: boolean }> {
  const wanted = (name ?? '').trim().slice(0, FOLDER_NAME_CHARS) || DEFAULT_CHAT_FOLDER
  const found = await findFolderByName(wanted)
  if (found) return { id: found.id, name: found.name, created: false }
  const folder = await createChatFolder(wanted)
  return { id: folder.id, name: folder.name, created: true }
}

/// A new card in the folder, title and content cut to their limits.
export function createChatItem(folderId: number, kind: 'memo' | 'todo', title: string, content: string): Promise<ItemObject> {
  return api.createProjectItem(folderId, {
    kind,
    title: title.trim().slice(0, ITEM_TITLE_CHARS),
    content: content.slice(0, ITEM_CONTENT_CHARS),
  })
}
