/// The view's focus mirrored into the state: tables are decorated from the state alone.
import { StateEffect, StateField, type EditorState } from '@codemirror/state'
import { EditorView } from '@codemirror/view'

export const setEditorFocus = StateEffect.define<boolean>()

export const editorFocusField = StateField.define<boolean>({
  create: () => false,
  update(focused, tr) {
    for (const effect of tr.effects) if (effect.is(setEditorFocus)) focused = effect.value
    return focused
  },
})

/// Adds `setEditorFocus` to the transaction of every focus change.
export const focusChangeNotifier = EditorView.focusChangeEffect.of((_, focusing) => setEditorFocus.of(focusing))

/// False for a state without the field (an editor without live preview).
export function editorHasFocus(state: EditorState): boolean {
  return state.field(editorFocusField, false) ?? false
}
