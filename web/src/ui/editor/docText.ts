/// The editor's text as one string, built from the pieces the last version already joined.
import type { Text } from '@codemirror/state'

// A change replaces only the branches of the document's tree above it; the others keep their
// joined strings, so a keystroke in a note of megabytes joins a few dozen pieces, not every line.
const joined = new WeakMap<Text, string>()

/// The same string as `doc.toString()`.
export function docText(doc: Text): string {
  if (!doc.children) return doc.toString()
  let text = joined.get(doc)
  if (text === undefined) {
    text = ''
    doc.children.forEach((child, i) => {
      text += (i > 0 ? '\n' : '') + docText(child)
    })
    joined.set(doc, text)
  }
  return text
}
