/// The selected folder across starts, in local storage as decimal text.

const KEY = 'task_selected_project'

export function readSelectedFolder(): number | null {
  try {
    const text = localStorage.getItem(KEY)
    const id = text === null ? Number.NaN : Number(text)
    return Number.isInteger(id) ? id : null
  } catch {
    return null
  }
}

export function writeSelectedFolder(id: number): void {
  try {
    localStorage.setItem(KEY, String(id))
  } catch {
    // Without storage the next start selects the first folder.
  }
}

/// The stored folder when it still exists, else the first folder, else none.
export function initialSelection(folderIds: readonly number[], stored: number | null): number | null {
  if (stored !== null && folderIds.includes(stored)) return stored
  return folderIds[0] ?? null
}
