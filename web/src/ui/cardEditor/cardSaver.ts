/// The card editor's saving: one debounce timer, one save at a time, a pair that stays unsaved
/// until the host confirms it, and a look at the stored card before writing over it.
import type { ItemObject } from '../../data/api'
import { withoutPlaceholders } from './imagePlaceholders'

export const AUTOSAVE_DELAY_MS = 800

export interface TextPair {
  title: string
  content: string
}

export interface CardSaverDeps {
  /// What the editor shows now.
  current(): TextPair
  /// Sends the pair; resolves to the stored card, or null when the host could not save it.
  patch(pair: TextPair): Promise<ItemObject | null>
  /// The card as stored now, or null when it is gone (deleted elsewhere: nothing is left to save).
  loadStored(): Promise<ItemObject | null>
  /// Work that will still change the text (an image upload) is running.
  busy(): boolean
  /// Another writer changed these fields meanwhile; the editor shows them. `overrode` is true when
  /// that change replaced an unsaved edit of the same field.
  adoptStored(fields: Partial<TextPair>, overrode: boolean): void
}

export interface CardSaver {
  /// A change happened: (re)starts the timer.
  changed(): void
  /// Saves what is unsaved now; true when nothing is left unsaved.
  saveNow(): Promise<boolean>
  /// Forgets the unsaved edit (the card is discarded or deleted).
  drop(): void
  /// The board's copy of the card changed: taken when nothing is unsaved or being saved.
  offerStored(item: ItemObject): boolean
  /// Something is waiting for the timer, being saved, or left unsaved by a failed save.
  hasPending(): boolean
}

const FIELDS = ['title', 'content'] as const
const pairOf = (item: ItemObject): TextPair => ({ title: item.title, content: item.content })
const samePair = (a: TextPair, b: TextPair) => a.title === b.title && a.content === b.content
const storable = (pair: TextPair): TextPair => ({ title: pair.title, content: withoutPlaceholders(pair.content) })

export function createCardSaver(initial: ItemObject, deps: CardSaverDeps): CardSaver {
  let lastSaved = pairOf(initial)
  let baseStamp = initial.updated_at
  let timer: ReturnType<typeof setTimeout> | null = null
  let saving = 0
  let queue: Promise<unknown> = Promise.resolve()

  const clearTimer = () => {
    if (timer !== null) clearTimeout(timer)
    timer = null
  }

  const accept = (item: ItemObject, pair: TextPair = pairOf(item)) => {
    lastSaved = pair
    baseStamp = item.updated_at
  }
  const hasPending = () => timer !== null || saving > 0 || deps.busy() || !samePair(storable(deps.current()), lastSaved)

  // Fields another writer changed since our copy was taken win over ours; a field only we changed
  // is sent.
  const mergeStored = (wanted: TextPair, stored: ItemObject) => {
    const merged = { ...wanted }
    const adopted: Partial<TextPair> = {}
    let overrode = false
    for (const field of FIELDS) {
      if (stored[field] === lastSaved[field] || stored[field] === wanted[field]) continue
      if (wanted[field] !== lastSaved[field]) overrode = true
      merged[field] = stored[field]
      adopted[field] = stored[field]
    }
    return { merged, adopted, overrode }
  }

  const runSave = async (): Promise<boolean> => {
    const wanted = storable(deps.current())
    if (samePair(wanted, lastSaved)) return true
    let send = wanted
    const stored = await deps.loadStored().catch(() => undefined)
    if (stored === null) return true
    if (stored && stored.updated_at !== baseStamp) {
      const { merged, adopted, overrode } = mergeStored(wanted, stored)
      if (Object.keys(adopted).length > 0) deps.adoptStored(adopted, overrode)
      if (samePair(merged, pairOf(stored))) {
        accept(stored)
        return true
      }
      send = merged
    }
    const saved = await deps.patch(send).catch(() => null)
    if (!saved) return false
    accept(saved, send)
    return true
  }

  const saveNow = (): Promise<boolean> => {
    clearTimer()
    saving += 1
    const run = queue.then(runSave).finally(() => {
      saving -= 1
    })
    queue = run.catch(() => undefined)
    return run
  }

  return {
    changed() {
      clearTimer()
      timer = setTimeout(() => void saveNow(), AUTOSAVE_DELAY_MS)
    },
    saveNow,
    drop() {
      clearTimer()
      lastSaved = storable(deps.current())
    },
    offerStored(item) {
      if (hasPending()) return false
      accept(item)
      return true
    },
    hasPending,
  }
}
