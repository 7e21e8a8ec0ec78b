/// Tables drawn as block widgets; block decorations must come from the state, not a view plugin.
import { syntaxTree } from '@codemirror/language'
import { StateEffect, StateField, type EditorState, type Extension, type Range, type Transaction } from '@codemirror/state'
import { Decoration, EditorView, ViewPlugin, type DecorationSet, type ViewUpdate } from '@codemirror/view'
import { blockTouched } from './buildDecorations'
import { editorFocusField, editorHasFocus, focusChangeNotifier, setEditorFocus } from './editorFocus'
import type { Span } from './imageSpans'
import { spanUnion } from './spanUnion'
import { syntaxChangedSpans } from './syntaxChanges'
import { TableWidget } from './widgets/TableWidget'

// Tables are blocks, so only block containers need to be entered; inline syntax is skipped.
const CONTAINERS = new Set(['Document', 'Blockquote', 'BulletList', 'OrderedList', 'ListItem'])

// Characters drawn beyond each end of the viewport. Tables further away stay source: the view
// compares every drawn widget and walks its height map on each keystroke, so a keystroke in a
// note of megabytes costs only the tables near the view.
const TABLE_MARGIN = 10_000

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
  return Decoration.set(tablesBetween(state, drawnSpan(state)))
}

function drawnSpan(state: EditorState): Span {
  return state.field(tableSpanField, false) ?? { from: 0, to: state.doc.length }
}

// The tables whose nodes touch `range`, in document order.
function tablesBetween(state: EditorState, range: Span): Range<Decoration>[] {
  const ranges: Range<Decoration>[] = []
  if (range.from > range.to) return ranges
  syntaxTree(state).iterate({
    from: range.from,
    to: range.to,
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
  return ranges
}

// The parts of the new document whose tables may differ from the old ones: the reparsed text around
// each change, the lines of the cursors before and after, the part of the note that entered or
// left the drawn span, and the text the parser reached or dropped meanwhile.
function changedSpans(tr: Transaction): Span[] {
  const spans = syntaxChangedSpans(tr)
  const length = tr.state.doc.length
  const focusChanged = tr.effects.some((effect) => effect.is(setEditorFocus))
  if ((tr.selection || tr.docChanged || focusChanged) && (editorHasFocus(tr.startState) || editorHasFocus(tr.state))) {
    for (const range of tr.startState.selection.ranges)
      spans.push({ from: tr.changes.mapPos(range.from, -1), to: tr.changes.mapPos(range.to, 1) })
    for (const range of tr.state.selection.ranges) spans.push({ from: range.from, to: range.to })
  }
  if (tr.effects.some((effect) => effect.is(setTableSpan))) {
    const before = tr.startState.field(tableSpanField)
    const was = { from: tr.changes.mapPos(before.from, -1), to: tr.changes.mapPos(before.to, 1) }
    const now = tr.state.field(tableSpanField)
    spans.push({ from: 0, to: now.from }, { from: now.to, to: length })
    if (now.from < was.from) spans.push({ from: now.from, to: was.from })
    if (now.to > was.to) spans.push({ from: was.to, to: now.to })
  }
  return spans
}

// `decorations`, already mapped to the new document, with the tables touching each span drawn
// anew. A span grows over the old and new tables it touches, so no table is half replaced.
function redrawSpans(state: EditorState, decorations: DecorationSet, spans: Span[]): DecorationSet {
  const drawn = drawnSpan(state)
  for (const span of spanUnion(spans)) {
    let { from, to } = span
    let tables: Range<Decoration>[]
    for (;;) {
      decorations.between(from, to, (start, end) => {
        from = Math.min(from, start)
        to = Math.max(to, end)
      })
      tables = tablesBetween(state, { from: Math.max(from, drawn.from), to: Math.min(to, drawn.to) })
      const grownFrom = Math.min(from, tables[0]?.from ?? from)
      const grownTo = Math.max(to, tables[tables.length - 1]?.to ?? to)
      if (grownFrom === from && grownTo === to) break
      from = grownFrom
      to = grownTo
    }
    decorations = decorations.update({ filter: () => false, filterFrom: from, filterTo: to, add: tables })
  }
  return decorations
}

export const tableDecoField = StateField.define<DecorationSet>({
  create: buildTableDecorations,
  update(decorations, tr) {
    const spans = changedSpans(tr)
    if (spans.length === 0) return decorations
    return redrawSpans(tr.state, decorations.map(tr.changes), spans)
  },
  provide: (field) => EditorView.decorations.from(field),
})

/// The focus field, its notifier and the table decorations.
export const tableWidgetField: Extension = [editorFocusField, focusChangeNotifier, tableSpanField, tableSpanFollower, tableDecoField]
