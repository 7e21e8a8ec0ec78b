/// Writes folder, card, search-card and attachment rows through to the vault the moment they change,
/// keeps `vault_index` in step and leaves tombstones for deletions.
import { getDb } from './db'
import { folderChains } from './folderChains'
import { cardKind, numberOrNull, textOrNull, type Row } from './rows/rowMappers'
import { childRowInsert, PROJECT_ITEMS, PROJECTS, type ColumnValues } from './rows/tables'
import { vaultRead } from './vaultBridge'
import { buildLayout, parseTombstone, serializeAttachmentSidecar, serializeItemCardsFile, serializeItemFile, serializeTombstone, sidecarRel,
  storedSourcesList, type TombstoneType } from './vaultFiles'
import { deleteIndexed, indexRelByUid, writeIndexed } from './vaultIndex'
import { cardsRel, folderDirName, itemFileName, tombstoneRel } from './vaultNames'
import { dbTimeToRfc3339, msToRfc3339 } from './vaultTime'

export const QUEUE_DELAY_MS = 300

const pendingItemWrites = new Map<number, ReturnType<typeof setTimeout>>()

/// Runs one write-through step; a failure is logged and swallowed, since the database change it
/// follows stands and the next reconciliation repairs the file.
export async function safeVault(step: () => Promise<unknown>): Promise<void> {
  try {
    await step()
  } catch (error) {
    console.warn('[vault] write-through failed:', error)
  }
}


// Deeper chains than this are taken for a loop.
const MAX_FOLDER_DEPTH = 200

/// The folder's chain up to its top folder, seeded by the `?` of `seed`, as rows of `chain`.
const folderChainWith = (seed: string) => `WITH RECURSIVE chain(id, uid, name, parent_id, depth) AS (
  SELECT id, uid, name, parent_id, 0 FROM projects WHERE id = ${seed}
  UNION ALL SELECT p.id, p.uid, p.name, p.parent_id, c.depth + 1 FROM projects p JOIN chain c ON p.id = c.parent_id
  WHERE c.depth < ${MAX_FOLDER_DEPTH})`

const CHAIN_JSON = `(SELECT json_group_array(json_object('id', id, 'uid', uid, 'name', name, 'parent_id', parent_id))
  FROM (SELECT * FROM chain ORDER BY depth))`

interface FolderLink {
  id: number
  uid: string
  name: string | null
  parent_id: number | null
}

// Cards are mostly written one folder after another, so the path of the last chain read is kept.
let lastChain: { json: string; rel: string } | null = null

/// "notes/" and the directory names of a chain read with `folderChainWith`, from the top folder down.
function dirRelOfChain(projectId: number, chainJson: unknown): string {
  if (typeof chainJson === 'string' && lastChain?.json === chainJson) return lastChain.rel
  const chain = JSON.parse(typeof chainJson === 'string' ? chainJson : '[]') as FolderLink[]
  if (chain.length === 0) throw new Error(`Project ${projectId} not found`)
  const seen = new Set<number>()
  for (const folder of chain) {
    if (seen.has(folder.id)) throw new Error(`Project ${folder.id} is its own ancestor`)
    seen.add(folder.id)
  }
  const top = chain[chain.length - 1]
  if (top.parent_id !== null) throw new Error(`Project ${top.parent_id} not found`)
  const rel = 'notes/' + chain.map((folder) => folderDirName(folder.name ?? '', folder.uid)).reverse().join('/')
  if (typeof chainJson === 'string') lastChain = { json: chainJson, rel }
  return rel
}

/// "notes/" and the directory names of the folder's chain from the top folder down.
export async function projectDirRel(projectId: number): Promise<string> {
  return dirRelOfChain(projectId, await readFolderChain(projectId))
}

const linkSourceUids = (table: 'project_item_deps' | 'cross_project_links') =>
  `(SELECT json_group_array(uid) FROM (SELECT f.uid FROM ${table} l JOIN project_items f ON f.id = l.from_item_id
    WHERE l.to_item_id = pi.id AND f.uid IS NOT NULL ORDER BY l.id))`

/// The card's row with its search-card count and what its file needs besides, in one query: its
/// folder chain, the sources of its links and the path the index holds for it. Null when it is gone.
export async function readItemForFile(itemId: number): Promise<Row | null> {
  const db = await getDb()
  const [row] = await db.select<Row>(
    `${folderChainWith('(SELECT project_id FROM project_items WHERE id = ?)')}
     SELECT pi.*, (SELECT COUNT(*) FROM project_item_search_cards c WHERE c.item_id = pi.id) AS search_card_count,
       ${CHAIN_JSON} AS folder_chain, ${linkSourceUids('project_item_deps')} AS dep_uids,
       ${linkSourceUids('cross_project_links')} AS xlink_uids,
       (SELECT rel_path FROM vault_index WHERE uid = pi.uid AND entity_type = 'item' ORDER BY mtime_ms DESC, rel_path ASC LIMIT 1)
         AS previous_rel
     FROM project_items pi WHERE pi.id = ?`,
    [itemId, itemId],
  )
  return row ?? null
}

// A card just made has no search cards, links or indexed file.
const NEW_CARD: Row = { folder_chain: null, search_card_count: 0, dep_uids: '[]', xlink_uids: '[]', previous_rel: null }
const insertCard = childRowInsert(PROJECT_ITEMS, PROJECTS, undefined, NEW_CARD)
const insertCardWithChain = childRowInsert(PROJECT_ITEMS, PROJECTS, { prefix: folderChainWith('?'), columns: `${CHAIN_JSON} AS folder_chain` }, NEW_CARD)

/// The folder's chain as `folderChainWith` reads it.
async function readFolderChain(projectId: number): Promise<unknown> {
  const db = await getDb()
  const [row] = await db.select<{ chain: string }>(`${folderChainWith('?')} SELECT ${CHAIN_JSON} AS chain`, [projectId])
  return row?.chain
}

/// Inserts the card where its folder exists and answers its row as `readItemForFile` does, in one
/// round trip; null when the folder is gone. The insert asks for the folder's chain only when no
/// chain read since the last folder write is at hand.
export async function insertItemForFile(values: ColumnValues, projectId: number): Promise<Row | null> {
  const chains = folderChains(await getDb())
  const generation = chains.generation
  const known = chains.get(projectId)
  const row = await (known === undefined ? insertCardWithChain(values, projectId, [projectId]) : insertCard(values, projectId))
  if (!row) return null
  if (known !== undefined) {
    // A folder write answered meanwhile may have changed the chain at hand.
    row.folder_chain = generation === chains.generation ? known : await readFolderChain(projectId)
  } else if (typeof row.folder_chain === 'string') {
    chains.remember(projectId, row.folder_chain, generation)
  }
  return row
}

// Most cards have no links, and a new card never has any.
const uidList = (json: unknown): string[] => (typeof json === 'string' && json !== '[]' ? (JSON.parse(json) as string[]) : [])

function itemFileText(row: Row, deps: string[], xlinks: string[]): string {
  const completed = Boolean(row.completed)
  const front = {
    id: String(row.uid),
    kind: cardKind(row.kind),
    title: String(row.title ?? ''),
    completed,
    completed_at: completed ? dbTimeToRfc3339(textOrNull(row.completed_at)) : null,
    hidden: Boolean(row.hidden),
    favorite: Boolean(row.favorite),
    summary: textOrNull(row.summary),
    start: textOrNull(row.start_date),
    due: textOrNull(row.due_date),
    calendar: row.show_on_calendar ? (true as const) : undefined,
    deps,
    xlinks,
    created: dbTimeToRfc3339(textOrNull(row.created_at)),
    updated: dbTimeToRfc3339(textOrNull(row.updated_at)),
    layout: buildLayout({
      sort: numberOrNull(row.sort_order),
      x: numberOrNull(row.pos_x),
      y: numberOrNull(row.pos_y),
      ux: numberOrNull(row.user_pos_x),
      uy: numberOrNull(row.user_pos_y),
      w: numberOrNull(row.card_w),
      h: numberOrNull(row.card_h),
      ew: numberOrNull(row.editor_w),
      eh: numberOrNull(row.editor_h),
    }),
  }
  return serializeItemFile(front, String(row.content ?? ''))
}

/// Writes the card's file and removes its previous file when the path changed; nothing for a card
/// that no longer exists.
export async function writeItemFile(itemId: number): Promise<void> {
  const source = await readItemForFile(itemId)
  if (source) await writeItemFileFrom(source)
}

/// Writes the card's file from a row read by `readItemForFile`, whose card columns may be newer.
/// `freshUid` says the uid was drawn for the card just now, so no tombstone of it can exist.
export async function writeItemFileFrom(source: Row, { freshUid = false } = {}): Promise<void> {
  const uid = String(source.uid ?? '')
  if (!uid) throw new Error(`Item ${String(source.id)} has no uid`)
  const rel = `${dirRelOfChain(Number(source.project_id), source.folder_chain)}/${itemFileName(String(source.title ?? ''), uid)}`
  const previous = typeof source.previous_rel === 'string' ? source.previous_rel : null
  // A renamed card's old file goes with the same call.
  const replaced = previous !== null && previous !== rel ? previous : undefined
  await writeIndexed(rel, uid, 'item', itemFileText(source, uidList(source.dep_uids), uidList(source.xlink_uids)), replaced)
  // A card created (again) under a uid that some device may have deleted before; a uid drawn
  // just now has no past.
  if (previous === null && !freshUid) await clearTombstone(uid)
}

/// Writes the card's tombstone and removes the card's file and its search-card file. The tombstone
/// comes first, so that no device sees the files gone before it can know they were deleted.
export async function deleteItemFiles(uid: string): Promise<void> {
  const db = await getDb()
  const rows = await db.select<{ rel_path: string }>(
    "SELECT rel_path FROM vault_index WHERE uid = ? AND entity_type = 'item' ORDER BY rel_path",
    [uid],
  )
  await writeTombstone(uid, 'item')
  for (const { rel_path: rel } of rows) await deleteIndexed(rel)
  await deleteIndexed(cardsRel(uid))
}

/// Writes the card's search-card file, or removes it when the card has no search cards left.
export async function writeItemCards(itemId: number): Promise<void> {
  const db = await getDb()
  const [item] = await db.select<{ uid: string | null }>('SELECT uid FROM project_items WHERE id = ?', [itemId])
  if (!item?.uid) return
  const cards = await db.select<Row>('SELECT * FROM project_item_search_cards WHERE item_id = ? ORDER BY id', [itemId])
  const rel = cardsRel(item.uid)
  if (cards.length === 0) {
    // The tombstone keeps a device that still has the file from writing it back.
    if ((await indexRelByUid(item.uid, 'card')) !== null) {
      await writeTombstone(item.uid, 'card')
      await deleteIndexed(rel)
    }
    return
  }
  await clearCardsTombstone(item.uid)
  const text = serializeItemCardsFile(
    item.uid,
    cards.map((card) => ({
      keyword: String(card.keyword ?? ''),
      title: String(card.title ?? ''),
      summary: String(card.summary ?? ''),
      query: String(card.query ?? ''),
      sources: storedSourcesList(card.sources),
      created: dbTimeToRfc3339(textOrNull(card.created_at)),
    })),
  )
  await writeIndexed(rel, item.uid, 'card', text)
}

/// Writes the attachment's sidecar next to its display image; nothing for a display path outside
/// "attachments/" or one whose sidecar name would be the image's own.
export async function writeAttachmentSidecar(attachmentId: string): Promise<void> {
  const db = await getDb()
  const [row] = await db.select<Row>('SELECT * FROM attachments WHERE id = ?', [attachmentId])
  if (!row) return
  const rel = sidecarRel(String(row.display_path ?? ''))
  if (rel === null || !rel.startsWith('attachments/')) return
  let itemUid: string | null = null
  if (row.item_id !== null && row.item_id !== undefined) {
    const [item] = await db.select<{ uid: string | null }>('SELECT uid FROM project_items WHERE id = ?', [row.item_id as number])
    itemUid = item?.uid ?? null
  }
  const text = serializeAttachmentSidecar({
    id: String(row.id),
    item: itemUid,
    original_name: textOrNull(row.original_name),
    mime: textOrNull(row.mime),
    size_bytes: numberOrNull(row.size_bytes),
    width: numberOrNull(row.width),
    height: numberOrNull(row.height),
    display_path: textOrNull(row.display_path),
    original_path: textOrNull(row.original_path),
    display_size_bytes: numberOrNull(row.display_size_bytes),
    display_width: numberOrNull(row.display_width),
    display_height: numberOrNull(row.display_height),
    description: textOrNull(row.description),
    created: dbTimeToRfc3339(textOrNull(row.created_at)),
  })
  await writeIndexed(rel, String(row.id), 'attachment', text)
}

/// Writes the tombstone that tells every device the uid was deleted now.
export async function writeTombstone(uid: string, type: TombstoneType): Promise<void> {
  await writeIndexed(tombstoneRel(uid), uid, 'tombstone', serializeTombstone({ type, deleted_at: msToRfc3339(Date.now()) }))
}

export async function clearTombstone(uid: string): Promise<void> {
  await deleteIndexed(tombstoneRel(uid))
}

/// Lifts a search-card tombstone of the card; a tombstone of the card itself stays.
async function clearCardsTombstone(uid: string): Promise<void> {
  const text = await vaultRead(tombstoneRel(uid))
  if (text !== null && parseTombstone(text)?.type === 'card') await clearTombstone(uid)
}

/// Writes the card's file 300 ms after the last request for it, so that a drag of many cards writes
/// each file once.
export function queueItemWrite(itemId: number): void {
  const pending = pendingItemWrites.get(itemId)
  if (pending !== undefined) clearTimeout(pending)
  pendingItemWrites.set(
    itemId,
    setTimeout(() => {
      pendingItemWrites.delete(itemId)
      writeItemFile(itemId).catch((error: unknown) => console.warn('[vault] queued item write failed:', error))
    }, QUEUE_DELAY_MS),
  )
}
