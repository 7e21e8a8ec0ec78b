/// Highlights of saved search terms in the note: at most one occurrence per term.
import { StateEffect, StateField, type Extension, type Range } from '@codemirror/state'
import { Decoration, EditorView, ViewPlugin, type DecorationSet, type ViewUpdate } from '@codemirror/view'

export interface SavedTerm {
  keyword: string
  id: number
}

export interface TermRange {
  from: number
  to: number
  id: number
}

export const REBUILD_DEBOUNCE_MS = 250

// Lower case without changing the length, so positions in it are positions in the text.
function lowerKeepingLength(text: string): string {
  return text.replace(/[A-Z\u0080-\uffff]/g, (ch) => {
    const lower = ch.toLowerCase()
    return lower.length === 1 ? lower : ch
  })
}

/// The keyword itself, then its words of two or more characters that differ from it, longest
/// first (ties keep their order).
export function termCandidates(keyword: string): string[] {
  const whole = keyword.trim()
  if (!whole) return []
  const words = whole.split(/\s+/).filter((word) => word.length >= 2 && word !== whole)
  // Array sort is stable, so words of equal length keep their order.
  return [whole, ...words.sort((a, b) => b.length - a.length)]
}

/// For each term in order, the first occurrence of its first candidate that is found clear of the
/// ranges taken so far; sorted by position.
export function buildRanges(text: string, terms: readonly SavedTerm[]): TermRange[] {
  const lower = lowerKeepingLength(text)
  const taken: TermRange[] = []
  const overlaps = (from: number, to: number) => taken.some((range) => from < range.to && to > range.from)
  for (const term of terms) {
    search: for (const candidate of termCandidates(term.keyword)) {
      const needle = lowerKeepingLength(candidate)
      for (let at = lower.indexOf(needle); at >= 0; at = lower.indexOf(needle, at + 1)) {
        if (overlaps(at, at + needle.length)) continue
        taken.push({ from: at, to: at + needle.length, id: term.id })
        break search
      }
    }
  }
  return taken.sort((a, b) => a.from - b.from)
}

function decorationsOf(text: string, terms: readonly SavedTerm[]): DecorationSet {
  const ranges: Range<Decoration>[] = buildRanges(text, terms).map(({ from, to, id }) =>
    Decoration.mark({ tagName: 'mark', class: 'saved-term', attributes: { 'data-card-id': String(id) } }).range(from, to),
  )
  return Decoration.set(ranges)
}

/// Highlights for `terms`; no extension for an empty list. Highlights move with each change at
/// once and are recomputed REBUILD_DEBOUNCE_MS after the last change.
export function savedTermHighlight(terms: readonly SavedTerm[]): Extension {
  if (terms.length === 0) return []
  const rebuilt = StateEffect.define<DecorationSet>()
  const field = StateField.define<DecorationSet>({
    create: (state) => decorationsOf(state.doc.toString(), terms),
    update(set, tr) {
      for (const effect of tr.effects) if (effect.is(rebuilt)) return effect.value
      return set.map(tr.changes)
    },
    provide: (f) => EditorView.decorations.from(f),
  })
  const debounce = ViewPlugin.fromClass(
    class {
      private timer: ReturnType<typeof setTimeout> | undefined

      constructor(readonly view: EditorView) {}

      update(update: ViewUpdate): void {
        if (!update.docChanged) return
        clearTimeout(this.timer)
        this.timer = setTimeout(() => {
          this.view.dispatch({ effects: rebuilt.of(decorationsOf(this.view.state.doc.toString(), terms)) })
        }, REBUILD_DEBOUNCE_MS)
      }

      destroy(): void {
        clearTimeout(this.timer)
      }
    },
  )
  return [field, debounce]
}
