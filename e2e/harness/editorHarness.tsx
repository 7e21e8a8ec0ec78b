// Mounts the note editor into the running app page, for pointer and keyboard tests. Built by
// support/editorHarness.ts and injected by the test; nothing of it ships with the product.
import { EditorView } from '@codemirror/view'
import { createRef } from 'react'
import { flushSync } from 'react-dom'
import { createRoot } from 'react-dom/client'
import { MarkdownEditor, type MarkdownEditorHandle } from '../../web/src/ui/editor/MarkdownEditor'
import { initAttachmentRendering } from '../../web/src/ui/markdown/attachmentUrls'

export const record = { text: '', imageFiles: [] as string[], deleted: [] as string[] }
export const handle = createRef<MarkdownEditorHandle>()

export async function mount(value: string): Promise<void> {
  await initAttachmentRendering()
  record.text = value
  const host = document.createElement('div')
  host.id = 'editor-host'
  host.style.cssText = 'width:448px;height:504px;overflow:auto;font:13px sans-serif'
  document.body.prepend(host)
  flushSync(() =>
    createRoot(host).render(
      <MarkdownEditor
        ref={handle}
        value={value}
        className="task-detail-content md-live"
        onChange={(text) => (record.text = text)}
        onImageFiles={(files) => record.imageFiles.push(...files.map((file) => file.name))}
        onImageDelete={(address) => record.deleted.push(address)}
      />,
    ),
  )
}

export function view(): EditorView {
  return EditorView.findFromDOM(document.querySelector('#editor-host .cm-editor') as HTMLElement)!
}

export function selection(): [number, number] {
  const { from, to } = view().state.selection.main
  return [from, to]
}
