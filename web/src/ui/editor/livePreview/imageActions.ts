/// What the image widget's buttons do to the text.
import { EditorSelection } from '@codemirror/state'
import type { EditorView } from '@codemirror/view'
import { imageDeleteHandlerFacet } from './imageDeleteHandler'
import { imageSpanAt } from './imageSpans'
import { setImageTextMode } from './imageTextMode'

/// Removes the image at `pos`: with other text on its line only the image markdown, else the whole
/// line and its line break. Then tells the editor's image-delete handler.
export function deleteImageAt(view: EditorView, pos: number, address: string): void {
  const span = imageSpanAt(view.state, pos)
  if (!span) return
  const doc = view.state.doc
  const line = doc.lineAt(span.from)
  const rest = (doc.sliceString(line.from, span.from) + doc.sliceString(span.to, line.to)).trim()
  const removed = rest ? span : { from: line.from, to: Math.min(line.to + 1, doc.length) }
  view.dispatch({ changes: { ...removed, insert: '' }, userEvent: 'delete' })
  view.focus()
  view.state.facet(imageDeleteHandlerFacet)?.(address, view.state.doc.toString())
}

/// Shows the image's markdown with the cursor at its start, until the cursor leaves its line.
export function showImageSource(view: EditorView, pos: number, address: string): void {
  const span = imageSpanAt(view.state, pos)
  if (!span) return
  view.dispatch({ effects: setImageTextMode.of(address), selection: EditorSelection.cursor(span.from) })
  view.focus()
}
