/// Which kind of vault file a path names, and the order in which the kinds are imported.
import { FOLDER_META_NAME } from '../vaultNames'

export type FileClass = 'folder' | 'item' | 'cards' | 'attachment-meta' | 'tombstone' | 'other'

/// Folders before cards, side files after the cards they belong to, tombstones last.
export const KIND_ORDER: readonly Exclude<FileClass, 'other'>[] = ['folder', 'item', 'cards', 'attachment-meta', 'tombstone']

/// The times of a folder row made for a directory whose own folder file has not been read yet.
export const EPOCH_DB_TIME = '1970-01-01 00:00:00'

export function classifyRel(rel: string): FileClass {
  if (rel.startsWith('notes/')) {
    if (rel.endsWith('/' + FOLDER_META_NAME)) return 'folder'
    return rel.endsWith('.md') ? 'item' : 'other'
  }
  if (rel.startsWith('.lumoranote/tombstones/') && rel.endsWith('.json')) return 'tombstone'
  if (rel.startsWith('.lumoranote/cards/') && rel.endsWith('.json')) return 'cards'
  if (rel.startsWith('attachments/') && rel.endsWith('.json')) return 'attachment-meta'
  return 'other'
}
