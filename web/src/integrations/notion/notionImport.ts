/// Importing a Notion page as a memo card into the top-level folder "Notion 메모".
import { api, type ItemObject } from '../../data/api'
import { markdownLink } from './markdownLink'

export const NOTION_IMPORT_FOLDER = 'Notion 메모'

/// The id of the top-level folder named "Notion 메모" (trimmed, any case), created when there is none.
export async function resolveNotionImportFolder(): Promise<number> {
  const wanted = NOTION_IMPORT_FOLDER.toLowerCase()
  const { projects } = await api.getProjects()
  const found = projects.find((folder) => folder.parent_id === null && folder.name.trim().toLowerCase() === wanted)
  if (found) return found.id
  return (await api.createProject({ name: NOTION_IMPORT_FOLDER, parent_id: null })).id
}

/// The memo's content: a quoted source line linking the page, a blank line, the body.
export function notionMemoContent(title: string, sourceUrl: string, body: string): string {
  return `> 출처: 노션 ${markdownLink(title, sourceUrl)}\n\n${body}`
}

/// A new memo card in the import folder.
export async function saveNotionMemo(title: string, content: string): Promise<ItemObject> {
  return api.createChatItem(await resolveNotionImportFolder(), 'memo', title, content)
}
