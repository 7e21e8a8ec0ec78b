/// What an import knows of the folder and card rows, loaded in few queries up front and kept up to
/// date by the batches it plans, so that deciding one file needs no round trip of its own.
import { getDb } from '../db'
import type { Row } from '../rows/rowMappers'

/// A folder as the import sees it: its parent by uid and its update time.
export interface KnownFolder {
  parentUid: string | null
  updatedAt: string | null
}

/// A folder row as `KnownRows.ofFolders` takes it.
export interface FolderRow {
  uid: string
  parent_uid: string | null
  updated_at: string | null
}

/// The columns and tables of a folder query for `KnownRows.ofFolders`, as the aliases `p` and `pp`.
export const FOLDER_COLUMNS = 'p.uid, pp.uid AS parent_uid, p.updated_at'
export const FOLDER_TABLES = 'projects p LEFT JOIN projects pp ON pp.id = p.parent_id'

/// A card's row as read, or the columns an earlier batch of this import gave it.
export type KnownItem = Row

/// Rows by uid; null marks a uid known to have no row. A fork shadows its parent until merged, so a
/// batch that fails leaves the parent's knowledge as it was. A fork of a fork plans the next batch
/// while the one before still runs; once that one has merged, its fork reads and merges past it.
export class KnownRows {
  private readonly folders = new Map<string, KnownFolder | null>()
  private readonly items = new Map<string, KnownItem | null>()
  private merged = false

  /// `noCardRows`: the database had no card row when loaded, so a card the import has not planned
  /// has none, and loading one asks nothing.
  private constructor(
    private parent: KnownRows | null,
    private readonly noCardRows = false,
  ) {}

  /// Every folder of the database; cards are loaded per batch with `loadItems`.
  static async load(): Promise<KnownRows> {
    const db = await getDb()
    const [folders, [cards]] = await Promise.all([
      db.select<FolderRow>(`SELECT ${FOLDER_COLUMNS} FROM ${FOLDER_TABLES}`),
      db.select<{ present: number }>('SELECT EXISTS (SELECT 1 FROM project_items) AS present'),
    ])
    return KnownRows.ofFolders(folders, cards.present === 0)
  }

  /// Knowledge of the folders in the rows, which must be every folder of the database; with
  /// `noCardRows`, of the cards too, as the database has none.
  static ofFolders(rows: readonly FolderRow[], noCardRows = false): KnownRows {
    const known = new KnownRows(null, noCardRows)
    for (const row of rows) known.folders.set(row.uid, { parentUid: row.parent_uid, updatedAt: row.updated_at })
    return known
  }

  folder(uid: string): KnownFolder | null {
    return this.folders.has(uid) ? (this.folders.get(uid) ?? null) : (this.base()?.folder(uid) ?? null)
  }

  item(uid: string): KnownItem | null {
    return this.items.has(uid) ? (this.items.get(uid) ?? null) : (this.base()?.item(uid) ?? null)
  }

  /// True when this fork itself holds the uid, as a folder or a card: read or planned by its batch.
  holds(uid: string): boolean {
    return this.items.has(uid) || this.folders.has(uid)
  }

  setFolder(uid: string, folder: KnownFolder | null): void {
    this.folders.set(uid, folder)
  }

  setItem(uid: string, item: KnownItem | null): void {
    this.items.set(uid, item)
  }

  /// Reads the card rows of the uids not known yet, in one query.
  async loadItems(uids: Iterable<string>): Promise<void> {
    const unknown = [...new Set(uids)].filter((uid) => !this.knowsItem(uid))
    if (unknown.length === 0) return
    const db = await getDb()
    const rows = await db.select<Row>('SELECT * FROM project_items WHERE uid IN (SELECT value FROM json_each(?))', [
      JSON.stringify(unknown),
    ])
    for (const uid of unknown) this.items.set(uid, null)
    for (const row of rows) this.items.set(String(row.uid), row)
  }

  fork(): KnownRows {
    return new KnownRows(this)
  }

  /// Hands what this fork learnt to its parent.
  merge(): void {
    const into = this.base()
    if (!into) return
    for (const [uid, folder] of this.folders) into.folders.set(uid, folder)
    for (const [uid, item] of this.items) into.items.set(uid, item)
    this.merged = true
  }

  /// The parent, past forks that have merged into theirs: what they held is there now.
  private base(): KnownRows | null {
    while (this.parent?.merged) this.parent = this.parent.parent
    return this.parent
  }

  private knowsItem(uid: string): boolean {
    return this.items.has(uid) || (this.base()?.knowsItem(uid) ?? this.noCardRows)
  }
}

/// The id of the row with the uid, or null; for vault work after a batch, when rows made by it have ids.
export async function idOfUid(table: 'projects' | 'project_items', uid: string): Promise<number | null> {
  const db = await getDb()
  const [row] = await db.select<{ id: number }>(`SELECT id FROM ${table} WHERE uid = ?`, [uid])
  return row?.id ?? null
}
