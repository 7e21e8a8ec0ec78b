/// Todo entries generated from the memos linked to a todo card, previewed before they join its list.
import { useRef, useState } from 'react'
import { api, type ItemObject } from '../../data/api'
import type { GeneratedTodoList } from '../../data/ports/assistantServices'
import { TodoGenPreviewModal } from '../aiPreview/TodoGenPreviewModal'
import { errorMessage, type EditorAccess } from './editorAccess'

/// The linked memos as one text: each under its title as a level-two heading.
export function linkedMemosText(memos: readonly Pick<ItemObject, 'title' | 'content'>[]): string {
  return memos.map((memo) => `## ${memo.title || '(제목 없음)'}\n${memo.content}`).join('\n\n')
}

export function useTodoFromMemos(access: EditorAccess, linkedMemos: () => Promise<ItemObject[]>) {
  const [preview, setPreview] = useState<{ result: GeneratedTodoList | null; error: string | null; showTitle: boolean } | null>(null)
  const request = useRef(0)

  const start = async () => {
    const memos = await linkedMemos()
    if (memos.length === 0) return access.showError('연결된 메모가 없습니다 — 연결점을 클릭해 메모를 연결하세요')
    const mine = ++request.current
    setPreview({ result: null, error: null, showTitle: !access.title().trim() })
    try {
      const result = await api.generateTodoChecklist(linkedMemosText(memos))
      if (mine === request.current) setPreview((current) => current && { ...current, result })
    } catch (error) {
      if (mine === request.current) setPreview((current) => current && { ...current, error: errorMessage(error) })
    }
  }

  const close = () => {
    request.current++
    setPreview(null)
  }

  const elements = preview && (
    <TodoGenPreviewModal
      result={preview.result}
      error={preview.error}
      showTitle={preview.showTitle}
      onApply={(title, items) => {
        close()
        access.appendEntries(items, title)
      }}
      onClose={close}
      container={access.layer()}
    />
  )
  return { start, elements }
}
