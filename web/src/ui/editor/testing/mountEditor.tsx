/// Mounts a MarkdownEditor into the jsdom document for component tests.
import { ensureSyntaxTree, syntaxTree } from '@codemirror/language'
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
  const view = () => EditorView.findFromDOM(host.querySelector('.cm-editor') as HTMLElement)!
  const render = () => {
    act(() => root.render(<MarkdownEditor {...props} ref={ref} />))
    finishParse(view())
  }
  render()
  return {
    get handle() {
      return ref.current!
    },
    get view() {
      return view()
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

// Parsing runs on a time budget, which a busy machine can use up before the end of the document;
// the empty update hands the finished tree to the view's decorations.
function finishParse(view: EditorView): void {
  const length = view.state.doc.length
  if (syntaxTree(view.state).length >= length) return
  if (!ensureSyntaxTree(view.state, length, 10_000)) throw new Error('document did not parse in time')
  act(() => view.dispatch({}))
}
