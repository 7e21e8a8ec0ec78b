/// Where an image's markdown lies, from a position in the document.
import { syntaxTree } from '@codemirror/language'
import type { EditorState } from '@codemirror/state'

export interface Span {
  from: number
  to: number
}

/// The Image node that starts at `pos` (an image widget's position), or null.
export function imageSpanAt(state: EditorState, pos: number): Span | null {
  for (let node = syntaxTree(state).resolveInner(pos, 1); ; node = node.parent!) {
    if (node.name === 'Image') return { from: node.from, to: node.to }
    if (!node.parent) return null
  }
}
