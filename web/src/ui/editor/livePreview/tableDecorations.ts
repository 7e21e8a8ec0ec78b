/// Tables drawn as block widgets; block decorations must come from the state, not a view plugin.
import { syntaxTree } from '@codemirror/language'
import { StateEffect, StateField, type EditorState, type Extension, type Range } from '@codemirror/state'
import { Decoration, EditorView, ViewPlugin, type DecorationSet, type ViewUpdate } from '@codemirror/view'
import { blockTouched } from './buildDecorations'
import { editorFocusField, focusChangeNotifier, setEditorFocus } from './editorFocus'
import { TableWidget } from './widgets/TableWidget'

// Tables are blocks, so only block containers need to be entered; inline syntax is skipped.
const CONTAINERS = new Set(['Document', 'Blockquote', 'BulletList', 'OrderedList', 'ListItem'])

// Characters drawn beyond each end of the viewport. Tables further away stay source, so a
// keystroke in a note of megabytes walks only the part of its tree around the view.
const TABLE_MARGIN = 50_000

interface Span {
  from: number
  to: number
}

const setTableSpan = StateEffect.define<Span>()

/// The part of the document tables are drawn in; block decorations come from the state, so the
/// view's viewport is mirrored here.
const tableSpanField = StateField.define<Span>({
  create: (state) => ({ from: 0, to: Math.min(state.doc.length, 2 * TABLE_MARGIN) }),
  update(span, tr) {
    for (const effect of tr.effects) if (effect.is(setTableSpan)) return effect.value
    return tr.docChanged ? { from: tr.changes.mapPos(span.from, -1), to: tr.changes.mapPos(span.to, 1) } : span
  },
})

/// Moves the drawn part along once the viewport comes within a quarter margin of its ends.
const tableSpanFollower = ViewPlugin.fromClass(
  class {
    constructor(view: EditorView) {
      this.follow(view)
    }

    update(update: ViewUpdate) {
      if (update.viewportChanged || update.docChanged) this.follow(update.view)
    }

    private follow(view: EditorView) {
      const { from, to } = view.viewport
      const span = view.state.field(tableSpanField)
      const length = view.state.doc.length
      const nearStart = span.from > 0 && from < span.from + TABLE_MARGIN / 4
      const nearEnd = span.to < length && to > span.to - TABLE_MARGIN / 4
      if (!nearStart && !nearEnd) return
      const next = { from: Math.max(0, from - TABLE_MARGIN), to: Math.min(length, to + TABLE_MARGIN) }
      // A view may not dispatch during its own update; the microtask still runs before the paint.
      queueMicrotask(() => {
        const now = view.state.field(tableSpanField, false)
        if (now && (now.from !== next.from || now.to !== next.to)) view.dispatch({ effects: setTableSpan.of(next) })
      })
    }
  },
)

/// Every table that starts its line and is not touched, as a rendered widget: in the drawn part of
/// the document where the editor keeps one, else in all of it.
export function buildTableDecorations(state: EditorState): DecorationSet {
  const ranges: Range<Decoration>[] = []
  const span = state.field(tableSpanField, false) ?? { from: 0, to: state.doc.length }
  syntaxTree(state).iterate({
    from: span.from,
    to: span.to,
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
      tr.effects.some((effect) => effect.is(setEditorFocus) || effect.is(setTableSpan)) ||
      syntaxTree(tr.state) !== syntaxTree(tr.startState)
    return changed ? buildTableDecorations(tr.state) : decorations
  },
  provide: (field) => EditorView.decorations.from(field),
})

/// The focus field, its notifier and the table decorations.
export const tableWidgetField: Extension = [editorFocusField, focusChangeNotifier, tableSpanField, tableSpanFollower, tableDecoField]
