/// Todo entries generated from the memos linked to a todo card, previewed before they join its list.
import type { ItemObject } from '../../data/api'
import type { EditorAccess } from './editorAccess'
import { useTodoGenPreview } from './useTodoGenPreview'

/// The linked memos as one text: each under its title as a level-two heading.
export function linkedMemosText(memos: readonly Pick<ItemObject, 'title' | 'content'>[]): string {
  return memos.map((memo) => `## ${memo.title || '(제목 없음)'}\n${memo.content}`).join('\n\n')
}

export function useTodoFromMemos(access: EditorAccess, linkedMemos: () => Promise<ItemObject[]>) {
  const preview = useTodoGenPreview({ container: () => access.layer(), apply: (title, items) => access.appendEntries(items, title) })

  const start = async () => {
    const memos = await linkedMemos()
    if (memos.length === 0) return access.showError('연결된 메모가 없습니다 — 연결점을 클릭해 메모를 연결하세요')
    await preview.start(linkedMemosText(memos), !access.title().trim())
  }

  return { start, elements: preview.elements }
}
