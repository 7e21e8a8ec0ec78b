/// Ticking a task box: only the marker text changes, nothing else on the line.
import { syntaxTree } from '@codemirror/language'
import type { EditorState } from '@codemirror/state'
import type { EditorView } from '@codemirror/view'

/// "[x]" for "[ ]", "[ ]" for "[x]" or "[X]", null for anything else.
export function toggledTaskMarker(marker: string): string | null {
  if (marker === '[ ]') return '[x]'
  if (marker === '[x]' || marker === '[X]') return '[ ]'
  return null
}

/// The task marker of the task item on the line at `pos`, or null.
export function taskMarkerOnLine(state: EditorState, pos: number): { from: number; to: number } | null {
  const line = state.doc.lineAt(pos)
  let found: { from: number; to: number } | null = null
  syntaxTree(state).iterate({
    from: line.from,
    to: line.to,
    enter(node) {
      if (found) return false
      if (node.name === 'TaskMarker' && node.node.parent?.name === 'Task') found = { from: node.from, to: node.to }
    },
  })
  return found
}

/// Toggles the task marker of the line at `pos`; false when there is none to toggle.
export function toggleTaskAt(view: EditorView, pos: number): boolean {
  const marker = taskMarkerOnLine(view.state, pos)
  if (!marker) return false
  const next = toggledTaskMarker(view.state.sliceDoc(marker.from, marker.to))
  if (next === null) return false
  view.dispatch({ changes: { from: marker.from, to: marker.to, insert: next }, userEvent: 'input.toggle' })
  return true
}
