/// Matches of the find bar's query, and moving between them.
import { SearchQuery } from '@codemirror/search'
import { EditorSelection, type EditorState, type TransactionSpec } from '@codemirror/state'
import { EditorView } from '@codemirror/view'

export interface MatchCount {
  total: number
  /// 1-based index of the match that is the main selection; 0 when it is on none.
  current: number
}

/// The find bar's query: literal and case-insensitive.
export function makeFindQuery(search: string, replace: string): SearchQuery {
  return new SearchQuery({ search, replace, caseSensitive: false, literal: true })
}

/// Every match in the document; none for an empty or invalid query.
export function findMatches(state: EditorState, query: SearchQuery): { from: number; to: number }[] {
  if (!query.valid) return []
  const matches: { from: number; to: number }[] = []
  const cursor = query.getCursor(state)
  for (let next = cursor.next(); !next.done; next = cursor.next()) matches.push({ from: next.value.from, to: next.value.to })
  return matches
}

export function countMatches(state: EditorState, query: SearchQuery): MatchCount {
  const matches = findMatches(state, query)
  const { from, to } = state.selection.main
  return { total: matches.length, current: matches.findIndex((m) => m.from === from && m.to === to) + 1 }
}

function selectMatch(match: { from: number; to: number }): TransactionSpec {
  return {
    selection: EditorSelection.single(match.from, match.to),
    effects: EditorView.scrollIntoView(EditorSelection.range(match.from, match.to), { y: 'center' }),
    userEvent: 'select.search',
  }
}

/// The first match starting at or after `pos`, wrapping to the first; null without matches.
export function matchFrom(state: EditorState, query: SearchQuery, pos: number): TransactionSpec | null {
  const matches = findMatches(state, query)
  const match = matches.find((m) => m.from >= pos) ?? matches[0]
  return match ? selectMatch(match) : null
}

/// The next match after the main selection, wrapping to the first.
export function nextMatch(state: EditorState, query: SearchQuery): TransactionSpec | null {
  return matchFrom(state, query, state.selection.main.to)
}

/// The last match starting before the main selection, wrapping to the last.
export function previousMatch(state: EditorState, query: SearchQuery): TransactionSpec | null {
  const matches = findMatches(state, query)
  const before = matches.filter((m) => m.from < state.selection.main.from)
  const match = before.at(-1) ?? matches.at(-1)
  return match ? selectMatch(match) : null
}
