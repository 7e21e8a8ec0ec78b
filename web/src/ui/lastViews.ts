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

/// Drops the entries of folders that no longer exist; writes only when something went.
export function pruneLastViews(folderIds: readonly number[]): void {
  const all = readAll()
  const keep = new Set(folderIds.map(String))
  const gone = Object.keys(all).filter((key) => !keep.has(key))
  if (gone.length === 0) return
  for (const key of gone) delete all[key]
  try {
    localStorage.setItem(KEY, JSON.stringify(all))
  } catch {
    // A failed write only leaves stale entries for the next start.
  }
}
