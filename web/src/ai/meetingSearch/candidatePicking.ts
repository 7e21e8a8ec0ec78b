/// Which keyword candidates of one run are searched: repeats of what the user was already shown,
/// keywords covered by a longer one and near-duplicates by shared character pairs are dropped.

export interface KeywordCandidate {
  kind: 'word'
  keyword: string
  query: string
  confidence: number
  /// The user quoted it: searched whatever the AI or the profile thinks.
  forced?: boolean
}

export const SIM_JACCARD = 0.5
export const SIM_CONTAINMENT = 0.8

/// The keyword without any white space, lower case: the form repeats are compared in.
export function normKeyword(text: string): string {
  return text.replace(/\s+/g, '').toLowerCase()
}

function bigrams(text: string): Set<string> {
  const chars = Array.from(text)
  const pairs = new Set<string>()
  for (let i = 0; i + 1 < chars.length; i++) pairs.add(chars[i] + chars[i + 1])
  return pairs
}

function sharedCount(a: ReadonlySet<string>, b: ReadonlySet<string>): number {
  let shared = 0
  for (const pair of a) if (b.has(pair)) shared += 1
  return shared
}

/// True when the set is close to one of the others: a Jaccard similarity of at least 0.5, or in
/// mode "sub" also at least 0.8 of its own pairs shared, passing over sets that are proper subsets of it.
export function isSimilar(set: ReadonlySet<string>, others: readonly ReadonlySet<string>[], mode: 'sub' | 'none' = 'sub'): boolean {
  return others.some((other) => {
    const shared = sharedCount(set, other)
    if (mode === 'sub' && shared === other.size && other.size < set.size) return false
    const union = set.size + other.size - shared
    if (union > 0 && shared / union >= SIM_JACCARD) return true
    return mode === 'sub' && set.size > 0 && shared >= SIM_CONTAINMENT * set.size
  })
}

interface Picked {
  candidate: KeywordCandidate
  norm: string
  pairs: Set<string>
}

/// The candidates to search, in order: forced ones always (unless already picked or shown), others
/// unless a picked or shown keyword covers them or they read like one already picked. A longer
/// keyword that is picked replaces the shorter, unforced ones it contains.
export function pickSearchCandidates(candidates: readonly KeywordCandidate[], existingKeywords: readonly string[]): KeywordCandidate[] {
  const existing = existingKeywords.map(normKeyword).filter(Boolean)
  const existingSet = new Set(existing)
  let picked: Picked[] = []
  for (const candidate of candidates) {
    const norm = normKeyword(candidate.keyword)
    if (!norm || existingSet.has(norm) || picked.some((entry) => entry.norm === norm)) continue
    const pairs = new Set([...bigrams(norm), ...bigrams(normKeyword(candidate.query))])
    if (candidate.forced) {
      picked.push({ candidate, norm, pairs })
      continue
    }
    if (picked.some((entry) => entry.norm.includes(norm))) continue
    if (pairs.size === 0) continue
    const unrelated = picked.filter((entry) => !entry.norm.includes(norm) && !norm.includes(entry.norm))
    if (isSimilar(pairs, unrelated.map((entry) => entry.pairs), 'none')) continue
    if (existing.some((known) => known.includes(norm))) continue
    // The shorter keywords go only once the longer one is sure to be searched in their place.
    picked = picked.filter((entry) => entry.candidate.forced || !norm.includes(entry.norm))
    picked.push({ candidate, norm, pairs })
  }
  return picked.map((entry) => entry.candidate)
}
