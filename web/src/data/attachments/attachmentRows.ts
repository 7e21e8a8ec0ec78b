/// Rows of table `attachments`, each mirrored by its sidecar file beside the display image.
import { getDb } from '../db'
import { localSecondsText } from '../localTime'
import { placeholders } from '../rows/queries'
import { safeVault, writeAttachmentSidecar } from '../vaultWriter'

export interface NewAttachment {
  id: string
  itemId: number | null
  originalName: string
  mime: string
  sizeBytes: number
  width: number | null
  height: number | null
  displayPath: string
  originalPath: string | null
  displaySizeBytes: number
  displayWidth: number | null
  displayHeight: number | null
}

/// Inserts the row (no description yet), then writes its sidecar; a failed sidecar write is logged
/// and the row stays.
export async function insertAttachment(attachment: NewAttachment): Promise<void> {
  const db = await getDb()
  await db.execute(
    `INSERT INTO attachments (id, item_id, original_name, mime, size_bytes, width, height, display_path, original_path,
     display_size_bytes, display_width, display_height, created_at) VALUES (${placeholders(13)})`,
    [attachment.id, attachment.itemId, attachment.originalName, attachment.mime, attachment.sizeBytes, attachment.width,
      attachment.height, attachment.displayPath, attachment.originalPath, attachment.displaySizeBytes,
      attachment.displayWidth, attachment.displayHeight, localSecondsText(new Date())],
  )
  await safeVault(() => writeAttachmentSidecar(attachment.id))
}

/// Stores the description and rewrites the sidecar.
export async function setAttachmentDescription(id: string, description: string): Promise<void> {
  const db = await getDb()
  await db.execute('UPDATE attachments SET description = ? WHERE id = ?', [description, id])
  await safeVault(() => writeAttachmentSidecar(id))
}

/// The trimmed, non-empty descriptions of the display images, keyed by "/" + display path; the paths
/// may be given with or without their leading "/".
export async function getAttachmentDescriptions(paths: string[]): Promise<Map<string, string>> {
  const out = new Map<string, string>()
  const wanted = [...new Set(paths.map((path) => path.replace(/^\//, '')))]
  if (wanted.length === 0) return out
  const db = await getDb()
  const rows = await db.select<{ display_path: string; description: string | null }>(
    `SELECT display_path, description FROM attachments WHERE display_path IN (${placeholders(wanted.length)})`,
    wanted,
  )
  for (const row of rows) {
    const description = (row.description ?? '').trim()
    if (description) out.set('/' + row.display_path, description)
  }
  return out
}

/// The file name the user attached, trimmed; null when unknown or empty.
export async function getAttachmentOriginalName(id: string): Promise<string | null> {
  const db = await getDb()
  const [row] = await db.select<{ original_name: string | null }>('SELECT original_name FROM attachments WHERE id = ?', [id])
  return row?.original_name?.trim() || null
}
