/// The first export of a database that has no vault files yet.
import { getDb } from '../db'
import { vaultMigrateAttachments } from '../vaultBridge'
import { writeFolderMeta } from '../vaultFolderWriter'
import { writeAttachmentSidecar, writeItemCards, writeItemFile } from '../vaultWriter'

/// True when the export ran; false when the vault index already had rows.
export async function ensureVaultExported(): Promise<boolean> {
  const db = await getDb()
  const [{ count }] = await db.select<{ count: number }>('SELECT COUNT(*) AS count FROM vault_index')
  if (count > 0) return false
  await vaultMigrateAttachments()
  const folders = await db.select<{ id: number }>('SELECT id FROM projects ORDER BY id')
  for (const { id } of folders) await writeFolderMeta(id)
  const items = await db.select<{ id: number }>('SELECT id FROM project_items ORDER BY id')
  for (const { id } of items) await writeItemFile(id)
  const withCards = await db.select<{ item_id: number }>('SELECT DISTINCT item_id FROM project_item_search_cards ORDER BY item_id')
  for (const { item_id: itemId } of withCards) await writeItemCards(itemId)
  const attachments = await db.select<{ id: string }>('SELECT id FROM attachments ORDER BY id')
  for (const { id } of attachments) await writeAttachmentSidecar(id)
  console.info(`[vault] 최초 export 완료: 폴더 ${folders.length}, 아이템 ${items.length}, 첨부 ${attachments.length}`)
  return true
}
