/// The panel's chosen folder across starts: "inbox" or the decimal id in local storage.

const KEY = 'todo_panel_folder_id'

/// Null (the inbox) for a missing value, "inbox", or anything that is not a positive integer.
export function parseTodoPanelFolder(text: string | null): number | null {
  if (text === null || !/^\d+$/.test(text.trim())) return null
  const id = Number(text.trim())
  return Number.isSafeInteger(id) && id > 0 ? id : null
}

export function readTodoPanelFolder(): number | null {
  try {
    return parseTodoPanelFolder(localStorage.getItem(KEY))
  } catch {
    return null
  }
}

export function writeTodoPanelFolder(id: number | null): void {
  try {
    localStorage.setItem(KEY, id === null ? 'inbox' : String(id))
  } catch {
    // Without storage the next start opens the inbox.
  }
}
