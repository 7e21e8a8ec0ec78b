/// How the live-search panels mark a card against the memo's text: seen verbatim, gone again,
/// covered by a longer keyword, or found only in an image description.
import { stripImageMarkdown } from '../../data/search/imageMarkdown'
import { normKeyword } from './candidatePicking'

export interface CardFlags {
  verbatim: boolean
  collapsed: boolean
  stale: boolean
  fromImage: boolean
}

/// True when a's keyword is a shorter part of b's.
export function isSupersededKeyword(keyword: string, otherKeyword: string): boolean {
  const a = normKeyword(keyword)
  const b = normKeyword(otherKeyword)
  return a !== '' && a !== b && b.includes(a)
}

/// True when the keyword does not occur in the text (white space and case ignored).
export function isStaleKeyword(keyword: string, text: string): boolean {
  const norm = normKeyword(keyword)
  return norm !== '' && !normKeyword(text).includes(norm)
}

/// True when the keyword is not in the memo's own words but in the descriptions of its images.
export function isFromImageDescription(keyword: string, content: string, imageText: string): boolean {
  return imageText !== '' && isStaleKeyword(keyword, stripImageMarkdown(content)) && !isStaleKeyword(keyword, imageText)
}

/// The saved cards' flags as a panel first shows them: a card is collapsed when an earlier card's
/// keyword covers it.
export function applyCollapse<T extends { keyword: string }>(cards: readonly T[], content: string, imageText = ''): (T & CardFlags)[] {
  const text = stripImageMarkdown(content)
  return cards.map((card, index) => {
    const verbatim = !isStaleKeyword(card.keyword, text)
    return {
      ...card,
      verbatim,
      collapsed: cards.slice(0, index).some((earlier) => isSupersededKeyword(card.keyword, earlier.keyword)),
      fromImage: !verbatim && isFromImageDescription(card.keyword, content, imageText),
      stale: false,
    }
  })
}
