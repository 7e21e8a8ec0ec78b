/// Todo entries generated from the memos linked to a todo card, previewed before they join its list.
import { useTodoGeneration } from '../aiPreview/useTodoGeneration'
import type { EditorAccess } from './editorAccess'

export interface LinkedMemo {
  title: string
  content: string
}

/// The linked memos as one text: each under its title as a level-two heading.
export function linkedMemosText(memos: readonly LinkedMemo[]): string {
  return memos.map((memo) => `## ${memo.title || '(제목 없음)'}\n${memo.content}`).join('\n\n')
}

export function useTodoFromMemos(access: EditorAccess, linkedMemos: () => Promise<LinkedMemo[]>) {
  const generation = useTodoGeneration<null>()

  const start = async () => {
    const memos = await linkedMemos()
    if (memos.length === 0) return access.showError('연결된 메모가 없습니다 — 연결점을 클릭해 메모를 연결하세요')
    generation.start(linkedMemosText(memos), null, { showTitle: !access.title().trim() })
  }

  const elements = generation.modal((title, items) => access.appendEntries(items, title), access.layer())
  return { start, elements }
}
