/// New cards whose editor has not closed yet. Closing a blank one deletes it; a page closed or
/// reloaded first leaves it in this list, and the next start deletes it if it is still blank.
import { deleteProjectItem, getProjectItem } from './itemOps'

const FRESH_CARDS_KEY = 'ln_fresh_cards'

interface FreshCard {
  id: number
  uid: string
}

function readList(): FreshCard[] {
  try {
    const parsed: unknown = JSON.parse(localStorage.getItem(FRESH_CARDS_KEY) ?? '[]')
    return Array.isArray(parsed) ? parsed.filter((entry): entry is FreshCard => typeof entry?.id === 'number' && typeof entry?.uid === 'string') : []
  } catch {
    return []
  }
}

function writeList(list: FreshCard[]): void {
  try {
    if (list.length === 0) localStorage.removeItem(FRESH_CARDS_KEY)
    else localStorage.setItem(FRESH_CARDS_KEY, JSON.stringify(list))
  } catch {
    // Without storage a left card stays, as it did before this list.
  }
}

/// Notes a card just made by the user, until its editor closes (`forgetFreshCard`).
export function rememberFreshCard(card: { id: number; uid: string }): void {
  writeList([...readList().filter((entry) => entry.id !== card.id), { id: card.id, uid: card.uid }])
}

export function forgetFreshCard(id: number): void {
  const list = readList()
  if (list.some((entry) => entry.id === id)) writeList(list.filter((entry) => entry.id !== id))
}

/// True when a previous page left new cards whose editor never closed. Cheap: no database read.
export function hasLeftFreshCards(): boolean {
  return readList().length > 0
}

/// Deletes the cards a previous page left new and still blank (title and content), then empties the
/// list. A card edited since, or already gone, stays as it is. Never rejects.
export async function discardLeftFreshCards(): Promise<void> {
  const list = readList()
  writeList([])
  for (const entry of list) {
    try {
      const card = await getProjectItem(entry.id).catch(() => null)
      if (!card || card.uid !== entry.uid || card.title.trim() || card.content.trim()) continue
      await deleteProjectItem(entry.id)
    } catch (error) {
      console.warn('[board] discarding a blank new card failed:', error)
    }
  }
}
