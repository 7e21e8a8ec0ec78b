/// Deleting an attachment once no card refers to it any more.
import { getDb } from '../db'
import { vaultDeleteUnmarked } from '../vaultBridge'
import { deleteIndexByRel } from '../vaultIndex'
import { escapeLike } from '../vaultNames'
import { safeVault, writeTombstone } from '../vaultWriter'
import { namesOfAddress, vaultRelOf } from './attachmentNames'
import { descriptionCache } from './descriptionCache'

export interface ReferenceOptions {
  /// The editor's current text, which may not be saved yet.
  currentText?: string
  /// The card being edited: its stored content is the old text and does not count.
  excludeItemId?: number | null
}

async function referencedElsewhere(address: string, excludeItemId: number | null): Promise<boolean> {
  const db = await getDb()
  const pattern = `%${escapeLike(address)}%`
  const rows =
    excludeItemId === null
      ? await db.select("SELECT 1 FROM project_items WHERE content LIKE ? ESCAPE '\\' LIMIT 1", [pattern])
      : await db.select("SELECT 1 FROM project_items WHERE content LIKE ? ESCAPE '\\' AND id <> ? LIMIT 1", [pattern, excludeItemId])
  return rows.length > 0
}

/// Deletes the display image, its original, its sidecar and its row when neither `currentText` nor
/// any other card mentions the address (in any case); true when there was a row to delete. File
/// deletions that fail are ignored.
export async function deleteAttachmentIfUnreferenced(address: string, options: ReferenceOptions = {}): Promise<boolean> {
  const names = namesOfAddress(address)
  if (!names) return false
  if (options.currentText?.toLowerCase().includes(names.address)) return false
  if (await referencedElsewhere(names.address, options.excludeItemId ?? null)) return false
  const db = await getDb()
  const { rowsAffected } = await db.execute('DELETE FROM attachments WHERE display_path = ?', [vaultRelOf(names.display)])
  descriptionCache.delete(address)
  descriptionCache.delete(names.address)
  // Without it, a device that still has the sidecar would write the row back on its next sync; it
  // goes before the files, so that it travels no later than their deletions.
  if (rowsAffected > 0) await safeVault(() => writeTombstone(names.id, 'attachment'))
  for (const name of [names.display, names.original, names.sidecar]) await vaultDeleteUnmarked(vaultRelOf(name)).catch(() => undefined)
  await deleteIndexByRel(vaultRelOf(names.sidecar))
  return rowsAffected > 0
}
