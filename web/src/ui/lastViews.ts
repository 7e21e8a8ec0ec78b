/// The board's last open card per folder, kept in local storage.

const KEY = 'task_board_last_view'

function readAll(): Record<string, unknown> {
  try {
    const parsed: unknown = JSON.parse(localStorage.getItem(KEY) ?? '{}')
    return parsed && typeof parsed === 'object' && !Array.isArray(parsed) ? (parsed as Record<string, unknown>) : {}
  } catch {
    return {}
  }
}

function writeAll(all: Record<string, unknown>): void {
  try {
    localStorage.setItem(KEY, JSON.stringify(all))
  } catch {
    // A failed write only leaves the previous entries for the next start.
  }
}

export interface LastView {
  itemId: number
  fullscreen: boolean
}

/// The folder's last open card, or null when there is none or the entry is unreadable.
export function readLastView(folderId: number): LastView | null {
  const entry = readAll()[String(folderId)]
  if (!entry || typeof entry !== 'object') return null
  const { itemId, fullscreen } = entry as Record<string, unknown>
  return typeof itemId === 'number' ? { itemId, fullscreen: fullscreen === true } : null
}

/// Stores the folder's last open card; null removes the folder's entry.
export function writeLastView(folderId: number, entry: LastView | null): void {
  const all = readAll()
  if (entry) all[String(folderId)] = { itemId: entry.itemId, fullscreen: entry.fullscreen }
  else delete all[String(folderId)]
  writeAll(all)
}

/// Drops the entries of folders that no longer exist; writes only when something went.
export function pruneLastViews(folderIds: readonly number[]): void {
  const all = readAll()
  const keep = new Set(folderIds.map(String))
  const gone = Object.keys(all).filter((key) => !keep.has(key))
  if (gone.length === 0) return
  for (const key of gone) delete all[key]
  writeAll(all)
}
