/// The view side of live preview: rebuilds the decorations of the visible ranges.
import { syntaxTree } from '@codemirror/language'
import { RangeSet, type RangeValue } from '@codemirror/state'
import { EditorView, ViewPlugin, type DecorationSet, type ViewUpdate } from '@codemirror/view'
import { buildLivePreview } from './buildDecorations'
import { setEditorFocus } from './editorFocus'
import { imageTextModeField, setImageTextMode } from './imageTextMode'

class LivePreviewView {
  decorations: DecorationSet
  imageRanges: RangeSet<RangeValue> = RangeSet.empty

  constructor(readonly view: EditorView) {
    this.decorations = this.rebuild()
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
    if (relevant) this.decorations = this.rebuild()
  }

  private rebuild(): DecorationSet {
    const built = buildLivePreview(this.view.state, this.view.visibleRanges)
    this.imageRanges = built.imageRanges
    const mode = this.view.state.field(imageTextModeField, false) ?? null
    // The cursor left the image (or focus went): draw it again, unless the mode changed meanwhile.
    if (mode !== null && built.sourceShown !== mode) {
      queueMicrotask(() => {
        if (this.view.state.field(imageTextModeField, false) === mode) {
          this.view.dispatch({ effects: setImageTextMode.of(null) })
        }
      })
    }
    return built.decorations
  }
}

export const livePreviewPlugin = ViewPlugin.fromClass(LivePreviewView, {
  decorations: (plugin) => plugin.decorations,
  provide: (plugin) =>
    EditorView.atomicRanges.of((view) => view.plugin(plugin)?.imageRanges ?? RangeSet.empty),
})
