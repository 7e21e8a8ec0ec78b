/// Cards joined to search results by dependency links, shown as the results' neighbours.
import { getItemById, listDepsForItems } from '../rows/queries'
import { cardKind, text } from '../rows/rowMappers'
import { buildSnippet } from '../textHelpers'
import { isFolderInfoSearchRow, type SearchItem, type SearchRow } from './itemSearch'

export const RELATED_LIMIT = 10

/// Cards one link away from the results, each once under the first link met: "후속" when a result
/// points to it, "선행" when it points to a result. Hidden and folder-information cards are left out.
export async function expandRelated(rows: SearchRow[], limit = RELATED_LIMIT): Promise<SearchItem[]> {
  if (rows.length === 0) return []
  const results = new Map(rows.map((row) => [row.id, row]))
  const seen = new Set(results.keys())
  const related: SearchItem[] = []
  for (const link of await listDepsForItems([...results.keys()])) {
    if (related.length >= limit) break
    const fromResult = results.get(link.from_item_id)
    const toResult = results.get(link.to_item_id)
    const [result, otherId, relation] =
      fromResult && !seen.has(link.to_item_id) ? [fromResult, link.to_item_id, '후속' as const]
      : toResult && !seen.has(link.from_item_id) ? [toResult, link.from_item_id, '선행' as const]
      : [null, 0, null]
    if (!result || !relation) continue
    const card = await getItemById(otherId)
    if (!card || card.hidden || isFolderInfoSearchRow(card)) continue
    seen.add(otherId)
    related.push({
      id: otherId,
      project_id: Number(card.project_id),
      // Links join cards of one folder.
      project_name: result.project_name,
      kind: cardKind(card.kind),
      title: text(card.title),
      snippet: buildSnippet(text(card.content), ''),
      hidden: false,
      score: null,
      related_to_id: result.id,
      related_to_title: result.title,
      relation,
    })
  }
  return related
}
