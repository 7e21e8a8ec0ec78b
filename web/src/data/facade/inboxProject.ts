/// The system inbox folder that holds the todo panel's global todos, created on demand.
import { getDb } from '../db'
import { nowIso } from '../localTime'
import { getProjectWithCounts } from '../rows/queries'
import { mapProjectRow, type ProjectObject } from '../rows/rowMappers'
import { insertRow, PROJECTS } from '../rows/tables'
import { writeFolderMeta } from '../vaultFolderWriter'
import { INBOX_FOLDER_TITLE, INBOX_PROJECT_UID } from '../vaultNames'
import { safeVault } from '../vaultWriter'

/// The inbox folder object; a folder with the inbox uid that lacks the system mark (imported from
/// another device) gets it.
export async function ensureInboxProject(): Promise<ProjectObject> {
  const db = await getDb()
  const [found] = await db.select<{ id: number; system: number }>('SELECT id, system FROM projects WHERE uid = ?', [INBOX_PROJECT_UID])
  if (found) {
    if (!found.system) {
      await db.execute('UPDATE projects SET system = 1 WHERE id = ?', [found.id])
      await safeVault(() => writeFolderMeta(found.id))
    }
    const row = await getProjectWithCounts(found.id)
    if (!row) throw new Error('Failed to create inbox project')
    return mapProjectRow(row)
  }
  const now = nowIso()
  const id = await insertRow(PROJECTS, { uid: INBOX_PROJECT_UID, name: INBOX_FOLDER_TITLE, system: 1, status: 'active', created_at: now, updated_at: now })
  await safeVault(() => writeFolderMeta(id))
  const row = await getProjectWithCounts(id)
  if (!row) throw new Error('Failed to create inbox project')
  return mapProjectRow(row)
}
