import { ensureSyntaxTree } from '@codemirror/language'
import type { EditorState } from '@codemirror/state'

/// The state with its whole document parsed. Parsing runs on a time budget, so a busy machine
/// would otherwise leave the tree short; the empty update hands the finished tree to the state.
export function fullyParsed(state: EditorState): EditorState {
  if (!ensureSyntaxTree(state, state.doc.length, 10_000)) throw new Error('document did not parse in time')
  return state.update({}).state
}
