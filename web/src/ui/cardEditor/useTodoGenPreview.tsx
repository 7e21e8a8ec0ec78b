/// A generated todo list in its preview: opened empty at once and filled by the answer. Each start
/// or close moves a counter on, so only the latest open preview receives an answer.
import { useRef, useState } from 'react'
import { api } from '../../data/api'
import type { GeneratedTodoList } from '../../data/ports/assistantServices'
import { TodoGenPreviewModal } from '../aiPreview/TodoGenPreviewModal'
import { errorMessage } from './editorAccess'

export interface TodoGenPreviewHost {
  container(): HTMLElement | null
  apply(title: string, items: string[]): void
}

export function useTodoGenPreview(host: TodoGenPreviewHost) {
  const [preview, setPreview] = useState<{ result: GeneratedTodoList | null; error: string | null; showTitle: boolean } | null>(null)
  const request = useRef(0)
  const latest = useRef(host)
  latest.current = host

  const start = async (text: string, showTitle: boolean) => {
    const mine = ++request.current
    setPreview({ result: null, error: null, showTitle })
    try {
      const result = await api.generateTodoChecklist(text)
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
        latest.current.apply(title, items)
      }}
      onClose={close}
      container={latest.current.container()}
    />
  )
  return { start, elements }
}
