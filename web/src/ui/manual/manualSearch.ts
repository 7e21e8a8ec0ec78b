/// Finding the manual's sections for a question: the search terms' score, then the longest phrase
/// of adjacent query words, with typo-tolerant matching when nothing scores.
import { fuzzyBestScore } from '../../data/search/fuzzyMatch'
import { buildSearchTerms, scoreSearchMatch } from '../../data/search/searchTerms'
import { ACTIVE_MANUAL_CHAPTERS, type ManualChapter } from './manualChapters'
import { parseSections } from './manualSections'

export const MANUAL_SEARCH_MIN_SCORE = 0.2
export const MANUAL_FUZZY_MIN_SCORE = 0.75
export const MANUAL_SEARCH_LIMIT = 8

const HANGUL_SYLLABLE = /[\uAC00-\uD7A3]/

export interface ManualHit {
  chapterNo: number
  chapterTitle: string
  /// "" for a chapter without sections.
  sectionName: string
  text: string
  score: number
}

/// The length of the longest phrase of two adjacent query words found in `lowerText`. A Korean
/// second word may lose its ending down to two characters, so "동기화를 켜기" still finds "동기화 켜".
export function bestPhraseLen(query: string, lowerText: string): number {
  const words = query.toLowerCase().trim().split(/\s+/).filter(Boolean)
  let best = 0
  for (let at = 0; at + 1 < words.length; at++) {
    const [first, second] = [words[at], words[at + 1]]
    const shortest = HANGUL_SYLLABLE.test(second) ? Math.min(2, second.length) : second.length
    for (let length = second.length; length >= shortest; length--) {
      const phrase = `${first} ${second.slice(0, length)}`
      if (phrase.length <= best) break
      if (lowerText.includes(phrase)) {
        best = phrase.length
        break
      }
    }
  }
  return best
}

interface Candidate {
  hit: ManualHit
  phrase: number
}

/// Ranked sections for the query: longest phrase first, then score; at most `limit`.
export function searchManualSections(
  query: string,
  chapters: readonly ManualChapter[] = ACTIVE_MANUAL_CHAPTERS,
  limit = MANUAL_SEARCH_LIMIT,
): ManualHit[] {
  const terms = buildSearchTerms(query)
  if (terms.primary.length === 0) return []
  const hits: Candidate[] = []
  const aside: ManualHit[] = []
  for (const chapter of chapters) {
    const { sections } = parseSections(chapter)
    const parts = sections.length > 0 ? sections : [{ name: '', text: chapter.text }]
    for (const part of parts) {
      const score = scoreSearchMatch(terms, { title: part.name, content: part.text, projectName: chapter.title })
      const hit = { chapterNo: chapter.no, chapterTitle: chapter.title, sectionName: part.name, text: part.text, score }
      if (score >= MANUAL_SEARCH_MIN_SCORE) hits.push({ hit, phrase: bestPhraseLen(query, `${part.name}\n${part.text}`.toLowerCase()) })
      else aside.push(hit)
    }
  }
  if (hits.length === 0) {
    for (const hit of aside) {
      const similarity = fuzzyBestScore(query, hit.text)
      if (similarity >= MANUAL_FUZZY_MIN_SCORE) hits.push({ hit: { ...hit, score: similarity }, phrase: 0 })
    }
  }
  // Array sort is stable: equal hits keep the chapters' order.
  hits.sort((a, b) => b.phrase - a.phrase || b.hit.score - a.hit.score)
  return hits.slice(0, limit).map((candidate) => candidate.hit)
}
