/// Mounts a MarkdownEditor into the jsdom document for component tests.
import { EditorView } from '@codemirror/view'
import { act, createRef } from 'react'
import { createRoot } from 'react-dom/client'
import { vi } from 'vitest'
import '../../testing/jsdomLayout'
import { MarkdownEditor, type MarkdownEditorHandle, type MarkdownEditorProps } from '../MarkdownEditor'


;(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true

export interface MountedEditor {
  handle: MarkdownEditorHandle
  view: EditorView
  host: HTMLElement
  props: MarkdownEditorProps
  rerender(changes: Partial<MarkdownEditorProps>): void
  unmount(): void
}

export function mountEditor(overrides: Partial<MarkdownEditorProps> = {}): MountedEditor {
  const host = document.createElement('div')
  document.body.append(host)
  const root = createRoot(host)
  const ref = createRef<MarkdownEditorHandle>()
  let props: MarkdownEditorProps = { value: '', onChange: vi.fn(), onImageFiles: vi.fn(), ...overrides }
  const render = () => act(() => root.render(<MarkdownEditor {...props} ref={ref} />))
  render()
  return {
    get handle() {
      return ref.current!
    },
    get view() {
      return EditorView.findFromDOM(host.querySelector('.cm-editor') as HTMLElement)!
    },
    host,
    get props() {
      return props
    },
    rerender(changes) {
      props = { ...props, ...changes }
      render()
    },
    unmount() {
      act(() => root.unmount())
      host.remove()
    },
  }
}
