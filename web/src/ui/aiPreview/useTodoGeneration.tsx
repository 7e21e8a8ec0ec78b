/// One todo-list generation previewed in `TodoGenPreviewModal`: each start or close advances the
/// request number, so the answer of a closed or replaced request is dropped. A request started for
/// review shows its text first and sends it only when the user says so.
import { useRef, useState, type ReactNode } from 'react'
import { api } from '../../data/api'
import type { GeneratedTodoList } from '../../data/ports/assistantServices'
import { TodoGenPreviewModal } from './TodoGenPreviewModal'

interface Preview<C> {
  context: C
  showTitle: boolean
  /// The text awaiting the user's go-ahead; null once it was sent.
  review: string | null
  result: GeneratedTodoList | null
  error: string | null
}

export interface TodoGenerationOptions {
  showTitle: boolean
  /// The text came from outside the note (the clipboard): the user sees it before it leaves the machine.
  review?: boolean
}

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error))

/// `C` is what the caller needs back when the user applies (the source card, a point).
export function useTodoGeneration<C>() {
  const [preview, setPreview] = useState<Preview<C> | null>(null)
  const request = useRef(0)

  const generate = async (text: string) => {
    const mine = ++request.current
    setPreview((current) => current && { ...current, review: null, result: null, error: null })
    try {
      const result = await api.generateTodoChecklist(text)
      if (mine === request.current) setPreview((current) => current && { ...current, result })
    } catch (error) {
      if (mine === request.current) setPreview((current) => current && { ...current, error: errorText(error) })
    }
  }

  const start = (text: string, context: C, options: TodoGenerationOptions) => {
    request.current++
    const review = options.review ? text : null
    setPreview({ context, showTitle: options.showTitle, review, result: null, error: null })
    if (review === null) void generate(text)
  }

  const close = () => {
    request.current++
    setPreview(null)
  }

  /// The dialog while a request is open; applying closes it first.
  const modal = (onApply: (title: string, items: string[], context: C) => void, container: HTMLElement | null): ReactNode =>
    preview && (
      <TodoGenPreviewModal
        result={preview.result}
        error={preview.error}
        showTitle={preview.showTitle}
        review={preview.review}
        onSend={(text) => void generate(text)}
        onApply={(title, items) => {
          close()
          onApply(title, items, preview.context)
        }}
        onClose={close}
        container={container}
      />
    )

  return { open: preview !== null, start, close, modal }
}
