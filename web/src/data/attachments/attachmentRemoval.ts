/// Deleting an attachment once no card refers to it any more.
import { getDb } from '../db'
import { vaultDelete } from '../vaultBridge'
import { deleteIndexed } from '../vaultIndex'
import { escapeLike, UID_RE } from '../vaultNames'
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
/// any other card mentions the address; true when it did. File deletions that fail are ignored.
export async function deleteAttachmentIfUnreferenced(address: string, options: ReferenceOptions = {}): Promise<boolean> {
  const names = namesOfAddress(address)
  if (!names) return false
  if (options.currentText?.includes(address)) return false
  if (await referencedElsewhere(address, options.excludeItemId ?? null)) return false
  for (const name of [names.display, names.original]) await vaultDelete(vaultRelOf(name)).catch(() => undefined)
  await deleteIndexed(vaultRelOf(names.sidecar)).catch(() => undefined)
  const db = await getDb()
  await db.execute('DELETE FROM attachments WHERE display_path = ?', [vaultRelOf(names.display)])
  // Without it, a device that still has the sidecar would write the row back on its next sync.
  if (UID_RE.test(names.id)) await safeVault(() => writeTombstone(names.id, 'attachment'))
  descriptionCache.delete(address)
  return true
}
