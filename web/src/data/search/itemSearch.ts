/// Finding cards in the database for a query: LIKE probes, image descriptions, fuzzy bigrams and a
/// ranked search on the query's terms. Folder-information memos describe a folder, not content, and
/// are never returned.
import { parseImageAnalysis } from '../attachments/imageAnalysis'
import { getDb } from '../db'
import { cardKind, text, type Row } from '../rows/rowMappers'
import { buildSnippet } from '../textHelpers'
import { buildDateFilterSql, type DateFilter } from './dateFilter'
import { fuzzyBestScore } from './fuzzyMatch'
import { stripImageMarkdown } from './imageMarkdown'
import { escapeLike } from './likePattern'
import { bestGramRank, buildSearchTerms, pickSnippetTerm, queryBigrams, scoreSearchMatch } from './searchTerms'

export const FOLDER_INFO_TITLE = '#폴더정보'
export const FUZZY_MIN_SCORE = 0.65
export const FUZZY_MAX_BIGRAMS = 24
const CANDIDATE_LIMIT = 40
const SCORED_TEXT_LIMIT = 2000
const SCORED_IMAGE_TEXT_LIMIT = 4000

/// The parts of attached images' descriptions that contained the query.
export interface ImageMatch {
  descriptions: string[]
  texts: string[]
}

export interface SearchRow {
  id: number
  project_id: number
  project_name: string
  kind: 'memo' | 'todo'
  title: string
  content: string
  hidden: boolean
  updated_at: string
  imageMatch?: ImageMatch
}

/// What views show for a found card; `score` is the caller's to fill.
export interface SearchItem {
  id: number
  project_id: number
  project_name: string
  kind: 'memo' | 'todo'
  title: string
  snippet: string
  hidden: boolean
  score: number | null
  related_to_id?: number
  related_to_title?: string
  relation?: '후속' | '선행'
}

export interface RankedHit {
  row: SearchRow
  term: string
  score: number
  /// -1 for a direct hit; else the index of the best gram found.
  rank: number
  /// 0 a term in title or text, 1 only in an image's text, 2 only parts of the words.
  matchTier: number
}

const NOT_FOLDER_INFO = `NOT (i.kind = 'memo' AND trim(i.title) = '${FOLDER_INFO_TITLE}')`
const ROW_COLUMNS = 'i.id, i.project_id, p.name AS project_name, i.kind, i.title, i.content, i.hidden, i.updated_at'

export function isFolderInfoSearchRow(row: { kind?: unknown; title?: unknown }): boolean {
  return row.kind === 'memo' && text(row.title).trim() === FOLDER_INFO_TITLE
}

function toSearchRow(row: Row): SearchRow {
  return {
    id: Number(row.id),
    project_id: Number(row.project_id),
    project_name: text(row.project_name),
    kind: cardKind(row.kind),
    title: text(row.title),
    content: text(row.content),
    hidden: Boolean(row.hidden),
    updated_at: text(row.updated_at),
  }
}

/// Cards whose title or content (and with `withFolderName` the folder name) contain the term
/// literally, newest first; an empty term lists every card the filter lets through.
export async function searchItemsLike(term: string, limit = 30, filter?: DateFilter | null, withFolderName = false): Promise<SearchRow[]> {
  const pattern = `%${escapeLike(term)}%`
  const date = buildDateFilterSql(filter)
  const folderClause = withFolderName ? " OR p.name LIKE ? ESCAPE '\\'" : ''
  const db = await getDb()
  const rows = await db.select<Row>(
    `SELECT ${ROW_COLUMNS} FROM project_items i JOIN projects p ON p.id = i.project_id ` +
      `WHERE (i.title LIKE ? ESCAPE '\\' OR i.content LIKE ? ESCAPE '\\'${folderClause}) AND ${NOT_FOLDER_INFO}${date.sql} ` +
      'ORDER BY i.updated_at DESC LIMIT ?',
    [pattern, pattern, ...(withFolderName ? [pattern] : []), ...date.params, limit],
  )
  return rows.map(toSearchRow)
}

/// Merges two image matches, each list keeping its distinct entries in first-seen order.
export function mergeImageMatch(a: ImageMatch | undefined, b: ImageMatch | undefined): ImageMatch {
  return {
    descriptions: [...new Set([...(a?.descriptions ?? []), ...(b?.descriptions ?? [])])],
    texts: [...new Set([...(a?.texts ?? []), ...(b?.texts ?? [])])],
  }
}

/// Descriptions, then texts, one a line; "" for none.
export function imageMatchText(match: ImageMatch | undefined): string {
  return match ? [...match.descriptions, ...match.texts].join('\n') : ''
}

/// Cards with an attached image whose stored description or visible text contains the query.
export async function searchItemsByImageAnalysis(query: string, limit = 30, filter?: DateFilter | null): Promise<SearchRow[]> {
  if (!query) return []
  const date = buildDateFilterSql(filter)
  const db = await getDb()
  const rows = await db.select<Row>(
    `SELECT ${ROW_COLUMNS}, a.description AS image_description FROM project_items i ` +
      'JOIN projects p ON p.id = i.project_id JOIN attachments a ON instr(i.content, a.display_path) > 0 ' +
      `WHERE a.description IS NOT NULL AND a.description LIKE ? ESCAPE '\\' AND ${NOT_FOLDER_INFO}${date.sql} ` +
      'ORDER BY i.updated_at DESC, a.created_at ASC',
    [`%${escapeLike(query)}%`, ...date.params],
  )
  const needle = query.toLowerCase()
  const byCard = new Map<number, SearchRow>()
  for (const row of rows) {
    const analysis = parseImageAnalysis(text(row.image_description))
    const match: ImageMatch = { descriptions: [], texts: [] }
    if (analysis.description.toLowerCase().includes(needle)) match.descriptions.push(analysis.description.trim())
    if (analysis.text.toLowerCase().includes(needle)) match.texts.push(analysis.text.trim())
    if (match.descriptions.length === 0 && match.texts.length === 0) continue
    const id = Number(row.id)
    const known = byCard.get(id)
    if (known) known.imageMatch = mergeImageMatch(known.imageMatch, match)
    else if (byCard.size < limit) byCard.set(id, { ...toSearchRow(row), imageMatch: match })
  }
  return [...byCard.values()]
}

/// Cards within a few typos of any term: candidates by the terms' bigrams, scored by the best
/// fuzzy similarity to the title or the start of the content.
export async function searchItemsFuzzy(
  terms: string[],
  filter?: DateFilter | null,
  limit = 10,
  minScore = FUZZY_MIN_SCORE,
): Promise<{ row: SearchRow; term: string; score: number }[]> {
  const kept = terms.map((term) => term.trim()).filter((term) => term.replace(/\s+/g, '').length >= 2)
  if (kept.length === 0) return []
  const probes: string[] = []
  for (const term of kept) {
    for (const gram of queryBigrams(term)) if (!probes.includes(gram) && probes.length < FUZZY_MAX_BIGRAMS) probes.push(gram)
  }
  const candidates = new Map<number, { row: SearchRow; term: string }>()
  for (const probe of probes) {
    for (const row of await searchItemsLike(probe, 30, filter)) if (!candidates.has(row.id)) candidates.set(row.id, { row, term: probe })
  }
  const scored = [...candidates.values()].map(({ row, term }) => {
    const content = row.content.slice(0, SCORED_TEXT_LIMIT)
    const score = Math.max(...kept.flatMap((query) => [fuzzyBestScore(query, row.title), fuzzyBestScore(query, content)]))
    return { row, term, score }
  })
  return scored
    .filter((hit) => hit.score >= minScore)
    .sort((a, b) => b.score - a.score)
    .slice(0, limit)
}

/// The default search: cards holding the query, its words or Korean sub-words (or an image text
/// with the query), direct hits first, then by score, gram rank and recency.
export async function searchItemsRanked(query: string, limit = 30, filter?: DateFilter | null): Promise<RankedHit[]> {
  const terms = buildSearchTerms(query)
  const probes = [...terms.primary, ...terms.seeds]
  if (probes.length === 0) {
    return (await searchItemsLike('', limit, filter)).map((row) => ({ row, term: '', score: 0, rank: -1, matchTier: 0 }))
  }
  const candidates = new Map<number, SearchRow>()
  for (const probe of probes) {
    for (const row of await searchItemsLike(probe, CANDIDATE_LIMIT, filter)) if (!candidates.has(row.id)) candidates.set(row.id, row)
  }
  for (const row of await searchItemsByImageAnalysis(query, CANDIDATE_LIMIT, filter)) {
    const known = candidates.get(row.id)
    if (known) known.imageMatch = mergeImageMatch(known.imageMatch, row.imageMatch)
    else candidates.set(row.id, row)
  }
  const needle = query.toLowerCase()
  const hits = [...candidates.values()].map((row): RankedHit => {
    const content = row.content.slice(0, SCORED_TEXT_LIMIT)
    const imageText = imageMatchText(row.imageMatch)
    const gramRank = bestGramRank(terms, { title: row.title, content })
    const imageLiteral = imageText.toLowerCase().includes(needle)
    const scored = imageLiteral ? `${content}\n${imageText}`.slice(0, SCORED_IMAGE_TEXT_LIMIT) : content
    return {
      row,
      term: pickSnippetTerm(terms, content) || (imageLiteral ? query : ''),
      score: scoreSearchMatch(terms, { title: row.title, content: scored, projectName: row.project_name }),
      rank: imageLiteral ? -1 : gramRank,
      matchTier: gramRank === -1 ? 0 : imageLiteral ? 1 : 2,
    }
  })
  hits.sort(
    (a, b) =>
      a.matchTier - b.matchTier ||
      b.score - a.score ||
      a.rank - b.rank ||
      (a.row.updated_at < b.row.updated_at ? 1 : a.row.updated_at > b.row.updated_at ? -1 : 0),
  )
  return hits.slice(0, limit)
}

function containsText(haystack: string, needle: string): boolean {
  return haystack.toLowerCase().includes(needle.toLowerCase())
}

/// The display form of a found row; the snippet comes from an image's description when the term
/// stands only there.
export function toSearchItem(row: SearchRow, term: string): SearchItem {
  let snippet: string | null = null
  const match = row.imageMatch
  if (match && term && !containsText(row.title, term) && !containsText(stripImageMarkdown(row.content), term)) {
    const description = match.descriptions.find((entry) => containsText(entry, term))
    if (description !== undefined) snippet = '이미지 설명: ' + buildSnippet(description, term)
    else if (match.texts.length > 0) snippet = '이미지 텍스트: ' + buildSnippet(match.texts[0], term)
  }
  return {
    id: row.id,
    project_id: row.project_id,
    project_name: row.project_name,
    kind: row.kind,
    title: row.title,
    snippet: snippet ?? buildSnippet(row.content, term),
    hidden: row.hidden,
    score: null,
  }
}
