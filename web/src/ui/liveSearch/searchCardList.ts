/// The live-search panel's cards as pure updates: saved cards shown again, new ones arriving during
/// a search, the flags re-read against the memo when a search ends, saving, collapsing and removal.
import { applyCollapse, isFromImageDescription, isStaleKeyword, isSupersededKeyword } from '../../ai/meetingSearch/cardFlags'
import { normKeyword } from '../../ai/meetingSearch/candidatePicking'
import type { CardSource, MeetingCard, SearchCardObject } from '../../data/api'
import { stripImageMarkdown } from '../../data/search/imageMarkdown'

export interface PanelCard {
  /// Panel-local, a running number.
  id: number
  kind: 'word' | 'sentence'
  keyword: string
  title: string
  summary: string
  query: string
  sources: CardSource[]
  /// The stored row once saved.
  savedId: number | null
  collapsed: boolean
  verbatim: boolean
  stale: boolean
  fromImage: boolean
}

/// Newest first.
export type CardList = readonly PanelCard[]

/// Ids are handed out by the caller: `loaded` numbers the saved cards from `firstId` on.
export type CardListAction =
  | { type: 'loaded'; saved: SearchCardObject[]; firstId: number; text: string; imageText: string }
  | { type: 'arrived'; id: number; card: MeetingCard; text: string; imageText: string }
  | { type: 'searchEnded'; text: string }
  | { type: 'saved'; id: number; savedId: number }
  | { type: 'toggled'; id: number }
  | { type: 'removed'; id: number }
  | { type: 'cleared' }

function loaded(list: CardList, saved: SearchCardObject[], firstId: number, text: string, imageText: string): CardList {
  const shown = [...saved].reverse().map((card, index) => ({
    id: firstId + index,
    kind: 'word' as const,
    keyword: card.keyword,
    title: card.title,
    summary: card.summary,
    query: card.query,
    sources: card.sources.map((source) => ({ title: source.title ?? '', url: typeof source.url === 'string' ? source.url : '' })),
    savedId: card.id,
  }))
  return [...applyCollapse(shown, text, imageText), ...list]
}

function arrived(list: CardList, id: number, card: MeetingCard, text: string, imageText: string): CardList {
  const norm = normKeyword(card.keyword)
  const others = list.filter((other) => normKeyword(other.keyword) !== norm)
  const fresh: PanelCard = {
    ...card,
    id,
    savedId: null,
    verbatim: !isStaleKeyword(card.keyword, stripImageMarkdown(text)),
    fromImage: isFromImageDescription(card.keyword, text, imageText),
    collapsed: others.some((other) => isSupersededKeyword(card.keyword, other.keyword)),
    stale: false,
  }
  const rest = others.map((other) => (isSupersededKeyword(other.keyword, card.keyword) ? { ...other, collapsed: true } : other))
  return [fresh, ...rest]
}

// A keyword that was in the memo and has left it marks its card stale, and the card folds away.
function searchEnded(list: CardList, text: string): CardList {
  const plain = stripImageMarkdown(text)
  return list.map((card) => {
    const present = !isStaleKeyword(card.keyword, plain)
    const verbatim = card.verbatim || present
    const stale = verbatim && !present
    return { ...card, verbatim, stale, collapsed: card.collapsed || (stale && !card.stale) }
  })
}

export function cardListReducer(list: CardList, action: CardListAction): CardList {
  const change = (id: number, update: (card: PanelCard) => PanelCard) => list.map((card) => (card.id === id ? update(card) : card))
  switch (action.type) {
    case 'loaded':
      return loaded(list, action.saved, action.firstId, action.text, action.imageText)
    case 'arrived':
      return arrived(list, action.id, action.card, action.text, action.imageText)
    case 'searchEnded':
      return searchEnded(list, action.text)
    case 'saved':
      return change(action.id, (card) => ({ ...card, savedId: action.savedId }))
    case 'toggled':
      return change(action.id, (card) => ({ ...card, collapsed: !card.collapsed }))
    case 'removed':
      return list.filter((card) => card.id !== action.id)
    case 'cleared':
      return []
  }
}

export const SHOWN_KEYWORDS_MAX = 100

/// The keywords joined to the shown ones, repeats (by white space and case) left out, the last 100 kept.
export function withShownKeywords(shown: readonly string[], added: readonly string[]): string[] {
  const next = [...shown]
  for (const keyword of added) {
    const norm = normKeyword(keyword)
    if (norm && !next.some((known) => normKeyword(known) === norm)) next.push(keyword)
  }
  return next.slice(-SHOWN_KEYWORDS_MAX)
}

/// The shown keywords without the removed card's keyword.
export function withoutShownKeyword(shown: readonly string[], keyword: string): string[] {
  const norm = normKeyword(keyword)
  return shown.filter((known) => normKeyword(known) !== norm)
}
