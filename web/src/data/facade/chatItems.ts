/// Cards that the chat and imports create from outside text, cut to the limits of a card.
import type { ItemObject } from '../rows/rowMappers'
import { createProjectItem } from './itemOps'

const ITEM_TITLE_CHARS = 80
const ITEM_CONTENT_CHARS = 20_000

/// A new card in the folder, the title trimmed and cut to 80 characters, the content cut to 20,000.
export function createChatItem(folderId: number, kind: 'memo' | 'todo', title: string, content: string): Promise<ItemObject> {
  return createProjectItem(folderId, {
    kind,
    title: title.trim().slice(0, ITEM_TITLE_CHARS),
    content: content.slice(0, ITEM_CONTENT_CHARS),
  })
}
