/// The editor's text as one string, built from the pieces the last version already joined.
import type { Text } from '@codemirror/state'

// A change replaces only the nodes of the document's tree above it; the others, leaves too, keep
// their joined strings, so a keystroke in a note of megabytes joins one leaf and a few dozen pieces.
const joined = new WeakMap<Text, string>()

/// The same string as `doc.toString()`.
export function docText(doc: Text): string {
  let text = joined.get(doc)
  if (text === undefined) {
    if (doc.children) {
      text = ''
      doc.children.forEach((child, i) => {
        text += (i > 0 ? '\n' : '') + docText(child)
      })
    } else {
      text = doc.toString()
    }
    joined.set(doc, text)
  }
  return text
}
