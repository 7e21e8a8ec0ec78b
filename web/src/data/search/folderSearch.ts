/// Folders whose name matches a query, for the folder section of the search results.
import { getDb } from '../db'
import { text, type Row } from '../rows/rowMappers'
import { escapeLike } from './likePattern'
import { buildSearchTerms, gramCoverage } from './searchTerms'

export async function searchFoldersByName(query: string, limit = 20): Promise<{ id: number; name: string }[]> {
  if (!query.trim()) return []
  const terms = buildSearchTerms(query)
  const probes = [...terms.primary, ...terms.seeds]
  if (probes.length === 0) return []
  const db = await getDb()
  const rows = await db.select<Row>(
    `SELECT id, name FROM projects WHERE system = 0 AND (${probes.map(() => "name LIKE ? ESCAPE '\\'").join(' OR ')}) ` +
      'ORDER BY sort_order, id LIMIT ?',
    [...probes.map((probe) => `%${escapeLike(probe)}%`), 3 * limit],
  )
  const primary = terms.primary.map((term) => term.toLowerCase())
  const grams = terms.grams.map((gram) => gram.toLowerCase())
  const scored = rows.map((row, order) => {
    const name = text(row.name)
    const lower = name.toLowerCase()
    const score = primary.some((term) => lower.includes(term)) ? 2 : gramCoverage(grams, lower)
    return { id: Number(row.id), name, score, order }
  })
  scored.sort((a, b) => b.score - a.score || a.order - b.order)
  return scored.slice(0, limit).map(({ id, name }) => ({ id, name }))
}
