/// Tables drawn as block widgets; block decorations must come from the state, not a view plugin.
import { syntaxTree } from '@codemirror/language'
import { StateField, type EditorState, type Extension, type Range } from '@codemirror/state'
import { Decoration, EditorView, type DecorationSet } from '@codemirror/view'
import { blockTouched } from './buildDecorations'
import { editorFocusField, focusChangeNotifier, setEditorFocus } from './editorFocus'
import { TableWidget } from './widgets/TableWidget'

// Tables are blocks, so only block containers need to be entered; inline syntax is skipped.
const CONTAINERS = new Set(['Document', 'Blockquote', 'BulletList', 'OrderedList', 'ListItem'])

/// Every table of the document that starts its line and is not touched, as a rendered widget.
export function buildTableDecorations(state: EditorState): DecorationSet {
  const ranges: Range<Decoration>[] = []
  syntaxTree(state).iterate({
    enter(node) {
      if (node.name !== 'Table') return CONTAINERS.has(node.name)
      const first = state.doc.lineAt(node.from)
      // Tables inside list items or quotes do not start their line and stay source.
      if (node.from === first.from && !blockTouched(state, node.from, node.to)) {
        const last = state.doc.lineAt(node.to)
        const widget = new TableWidget(state.sliceDoc(first.from, last.to))
        ranges.push(Decoration.replace({ widget, block: true }).range(first.from, last.to))
      }
      return false
    },
  })
  return Decoration.set(ranges)
}

export const tableDecoField = StateField.define<DecorationSet>({
  create: buildTableDecorations,
  update(decorations, tr) {
    const changed =
      tr.docChanged ||
      tr.selection !== undefined ||
      tr.effects.some((effect) => effect.is(setEditorFocus)) ||
      syntaxTree(tr.state) !== syntaxTree(tr.startState)
    return changed ? buildTableDecorations(tr.state) : decorations
  },
  provide: (field) => EditorView.decorations.from(field),
})

/// The focus field, its notifier and the table decorations.
export const tableWidgetField: Extension = [editorFocusField, focusChangeNotifier, tableDecoField]
