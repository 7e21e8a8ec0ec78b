/// The folder list of the data facade, apart from the folder changes: the first screen reads it
/// before the rest of the page has loaded.
import type { Database } from '../../host'
import { getDb } from '../db'
import { PROJECT_COUNTS_SELECT } from '../rows/queries'
import { mapProjectRow, type ProjectObject, type Row } from '../rows/rowMappers'
import { INBOX_PROJECT_UID } from '../vaultNames'

/// Reads through `db` when given, else through the shared handle.
export async function getProjects(db?: Database): Promise<{ projects: ProjectObject[]; count: number }> {
  const handle = await (db ?? getDb())
  const rows = await handle.select<Row>(
    `${PROJECT_COUNTS_SELECT} WHERE p.system = 0 AND (p.uid IS NULL OR p.uid <> ?) GROUP BY p.id ORDER BY p.sort_order, p.id`,
    [INBOX_PROJECT_UID],
  )
  return { projects: rows.map(mapProjectRow), count: rows.length }
}
