/// Query terms for Korean-aware matching: the whole query and its words, sub-words of Korean words
/// (particles and compounds hide the literal word), bigram seeds, and the scores built on them.

/// Only the first characters of a long word produce sub-words, which keeps the gram list small.
export const GRAM_TOKEN_MAX_LEN = 16
/// Occurrences counted at most when scoring.
export const OCC_CAP = 8
const MAX_SEEDS = 12
const DEFAULT_MAX_GRAMS = 32
const HANGUL_SYLLABLE = /[\uAC00-\uD7A3]/

/// The terms a query searches with; texts keep the query's case, matching lowercases both sides.
export interface SearchTerms {
  /// The whole normalised query and its words of two or more characters, longest first.
  primary: string[]
  /// Sub-words of the Korean words, longest first.
  grams: string[]
  /// Character bigrams of the Korean words.
  seeds: string[]
}

/// What a card offers to the score.
export interface ScoreInput {
  title: string
  content: string
  projectName: string
}

function isKoreanWord(word: string): boolean {
  return HANGUL_SYLLABLE.test(word)
}

/// Every two-character substring in order of first appearance; one character gives itself.
export function bigrams(text: string): Set<string> {
  const found = new Set<string>()
  if (text.length === 1) found.add(text)
  for (let at = 0; at + 2 <= text.length; at++) found.add(text.slice(at, at + 2))
  return found
}

/// The trimmed text's bigrams without whitespace, the first `limit` of them.
export function queryBigrams(text: string, limit = MAX_SEEDS): string[] {
  const trimmed = text.trim()
  if (trimmed.length < 2) return []
  return [...bigrams(trimmed)].filter((gram) => !/\s/.test(gram)).slice(0, limit)
}

/// The proper substrings of the word's first 16 characters, longest first, left to right per length.
export function substringsOf(word: string, minLength = 2): string[] {
  const prefix = word.slice(0, GRAM_TOKEN_MAX_LEN)
  const found: string[] = []
  for (let length = prefix.length - 1; length >= minLength; length--) {
    for (let at = 0; at + length <= prefix.length; at++) found.push(prefix.slice(at, at + length))
  }
  return found
}

const byLengthDescending = (a: string, b: string) => b.length - a.length

export function buildSearchTerms(query: string, maxGrams = DEFAULT_MAX_GRAMS): SearchTerms {
  const normalised = query.trim().replace(/\s+/g, ' ')
  const primary: string[] = normalised ? [normalised] : []
  const words = normalised ? normalised.split(' ') : []
  for (const word of words) if (word.length >= 2 && !primary.includes(word)) primary.push(word)
  primary.sort(byLengthDescending)
  const grams: string[] = []
  const seeds: string[] = []
  for (const word of words) {
    if (word.length < 3 || !isKoreanWord(word)) continue
    for (const gram of substringsOf(word, 2)) {
      if (grams.length >= maxGrams) break
      if (!primary.includes(gram) && !grams.includes(gram)) grams.push(gram)
    }
    for (const seed of queryBigrams(word)) {
      if (seeds.length >= MAX_SEEDS) break
      if (!primary.includes(seed) && !seeds.includes(seed)) seeds.push(seed)
    }
  }
  grams.sort(byLengthDescending)
  return { primary, grams, seeds }
}

/// Non-overlapping occurrences of the term, counting stops at `max`; 0 for an empty term.
export function countOccurrences(text: string, term: string, max: number): number {
  if (!term) return 0
  let count = 0
  for (let at = text.indexOf(term); at >= 0 && count < max; at = text.indexOf(term, at + term.length)) count++
  return count
}

const lowered = (list: string[]) => list.map((term) => term.toLowerCase())

/// Share of the grams' summed length that occurs in the text; 0 without grams.
export function gramCoverage(grams: string[], text: string): number {
  const total = grams.reduce((sum, gram) => sum + gram.length, 0)
  if (total === 0) return 0
  return grams.filter((gram) => text.includes(gram)).reduce((sum, gram) => sum + gram.length, 0) / total
}

/// A score from 0 to 1 weighing title, coverage, occurrences and the folder name.
export function scoreSearchMatch(terms: SearchTerms, input: ScoreInput): number {
  const title = input.title.toLowerCase()
  const folder = input.projectName.toLowerCase()
  const text = `${title}\n${input.content.toLowerCase()}`
  const primary = lowered(terms.primary)
  const grams = lowered(terms.grams)
  const inTitle = primary.some((term) => title.includes(term)) ? 1 : grams.some((gram) => title.includes(gram)) ? 0.4 : 0
  const primaryHits = primary.filter((term) => text.includes(term))
  const coverage = primaryHits.length > 0 ? 1 : gramCoverage(grams, text)
  let count = 0
  for (const term of primaryHits.length > 0 ? primaryHits : grams.filter((gram) => text.includes(gram))) {
    if (count >= OCC_CAP) break
    count += countOccurrences(text, term, OCC_CAP - count)
  }
  const inFolder = primary.some((term) => folder.includes(term)) ? 1 : grams.some((gram) => folder.includes(gram)) ? 0.5 : 0
  return 0.35 * inTitle + 0.3 * coverage + 0.2 * (count / OCC_CAP) + 0.15 * inFolder
}

/// -1 when a primary term occurs, else the index of the first (longest) gram that occurs, else the
/// number of grams. Lower is better.
export function bestGramRank(terms: SearchTerms, input: { title: string; content: string }): number {
  const text = `${input.title}\n${input.content}`.toLowerCase()
  if (lowered(terms.primary).some((term) => text.includes(term))) return -1
  const index = lowered(terms.grams).findIndex((gram) => text.includes(gram))
  return index >= 0 ? index : terms.grams.length
}

/// The term a snippet centres on: the first primary term the text holds, else the first gram, else "".
export function pickSnippetTerm(terms: SearchTerms, text: string): string {
  const lower = text.toLowerCase()
  return (
    terms.primary.find((term) => lower.includes(term.toLowerCase())) ??
    terms.grams.find((gram) => lower.includes(gram.toLowerCase())) ??
    ''
  )
}
