/// The view side of live preview: keeps the decorations of the visible ranges, redrawing after
/// each update only the top-level blocks whose syntax or active lines changed.
import { syntaxTree } from '@codemirror/language'
import { RangeSet, type EditorState, type RangeValue } from '@codemirror/state'
import { EditorView, ViewPlugin, type DecorationSet, type ViewUpdate } from '@codemirror/view'
import type { Tree } from '@lezer/common'
import { buildLivePreview } from './buildDecorations'
import { editorHasFocus, setEditorFocus } from './editorFocus'
import type { Span } from './imageSpans'
import { imageTextModeField, setImageTextMode } from './imageTextMode'
import { spanUnion } from './spanUnion'
import { syntaxChangedSpans } from './syntaxChanges'

// A decoration never reaches past the top-level block of the node it comes from, so a block is
// drawn anew as a whole: the lines of `from..to` widened to the blocks they touch. Whole lines,
// since a cursor in a block's indentation still makes the block's line active.
function blocksAround(state: EditorState, tree: Tree, span: Span): Span {
  const from = state.doc.lineAt(span.from).from
  const to = state.doc.lineAt(span.to).to
  const first = tree.topNode.childBefore(from + 1)
  const last = tree.topNode.childAfter(Math.max(0, to - 1))
  return { from: first ? Math.min(from, first.from) : from, to: last && last.from <= to ? Math.max(to, last.to) : to }
}

function sameRanges(a: readonly Span[], b: readonly Span[]): boolean {
  return a.length === b.length && a.every((range, i) => range.from === b[i].from && range.to === b[i].to)
}

// The spans whose decorations may differ from the old ones mapped, or null when all may.
function changedSpans(update: ViewUpdate, visible: readonly Span[]): Span[] | null {
  const [tr, ...more] = update.transactions
  if (!tr || more.length > 0 || update.focusChanged) return null
  if (tr.effects.some((effect) => effect.is(setImageTextMode) || effect.is(setEditorFocus))) return null
  if (update.state.field(imageTextModeField, false) != null) return null
  const mapped = visible.map(({ from, to }) => ({ from: update.changes.mapPos(from, -1), to: update.changes.mapPos(to, 1) }))
  if (!sameRanges(mapped, update.view.visibleRanges)) return null
  const spans = syntaxChangedSpans(tr)
  if ((update.selectionSet || update.docChanged) && editorHasFocus(update.state)) {
    for (const range of tr.startState.selection.ranges)
      spans.push({ from: update.changes.mapPos(range.from, -1), to: update.changes.mapPos(range.to, 1) })
    for (const range of update.state.selection.ranges) spans.push({ from: range.from, to: range.to })
  }
  return spans
}

class LivePreviewView {
  decorations: DecorationSet = RangeSet.empty
  imageRanges: RangeSet<RangeValue> = RangeSet.empty
  private visible: readonly Span[] = []

  constructor(readonly view: EditorView) {
    this.rebuild()
  }

  update(update: ViewUpdate): void {
    // A parser that advanced in the background brings syntax the last pass did not see yet.
    const relevant =
      update.docChanged ||
      update.selectionSet ||
      update.viewportChanged ||
      update.focusChanged ||
      syntaxTree(update.state) !== syntaxTree(update.startState) ||
      update.transactions.some((tr) => tr.effects.some((e) => e.is(setImageTextMode) || e.is(setEditorFocus)))
    if (!relevant) return
    const spans = changedSpans(update, this.visible)
    if (spans) this.redraw(update, spans)
    else this.rebuild()
  }

  // The old decorations mapped, with the blocks the spans touch decorated anew where visible, each once.
  private redraw(update: ViewUpdate, spans: Span[]): void {
    const tree = syntaxTree(update.state)
    let decorations = this.decorations.map(update.changes)
    let images = this.imageRanges.map(update.changes)
    for (const blocks of spanUnion(spans.map((span) => blocksAround(update.state, tree, span)))) {
      const ranges = this.view.visibleRanges
        .map(({ from, to }) => ({ from: Math.max(from, blocks.from), to: Math.min(to, blocks.to) }))
        .filter(({ from, to }) => from <= to)
      const built = buildLivePreview(update.state, ranges)
      const outside = (from: number, to: number) => from < blocks.from || to > blocks.to
      const replace = { filterFrom: blocks.from, filterTo: blocks.to, filter: outside }
      decorations = decorations.update({ ...replace, add: collected(built.decorations) })
      images = images.update({ ...replace, add: collected(built.imageRanges) })
    }
    this.decorations = decorations
    this.imageRanges = images
    this.visible = this.view.visibleRanges
  }

  private rebuild(): void {
    const built = buildLivePreview(this.view.state, this.view.visibleRanges)
    this.decorations = built.decorations
    this.imageRanges = built.imageRanges
    this.visible = this.view.visibleRanges
    const mode = this.view.state.field(imageTextModeField, false) ?? null
    // The cursor left the image (or focus went): draw it again, unless the mode changed meanwhile.
    if (mode !== null && built.sourceShown !== mode) {
      queueMicrotask(() => {
        if (this.view.state.field(imageTextModeField, false) === mode) {
          this.view.dispatch({ effects: setImageTextMode.of(null) })
        }
      })
    }
  }
}

function collected<T extends RangeValue>(set: RangeSet<T>) {
  const ranges = []
  for (const cursor = set.iter(); cursor.value; cursor.next()) ranges.push(cursor.value.range(cursor.from, cursor.to))
  return ranges
}

export const livePreviewPlugin = ViewPlugin.fromClass(LivePreviewView, {
  decorations: (plugin) => plugin.decorations,
  provide: (plugin) =>
    EditorView.atomicRanges.of((view) => view.plugin(plugin)?.imageRanges ?? RangeSet.empty),
})
