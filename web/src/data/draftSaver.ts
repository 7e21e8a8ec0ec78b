/// An editor's saving of one card's text: one debounce timer, one save at a time, an edit that
/// stays unsaved until a save succeeds, and the copy the edit started from sent along as the base,
/// so that the store keeps what another writer changed meanwhile. The desktop card editor and the
/// phone's note screen both save through it.
import { errorText } from './errorText'
import { updateProjectItem, type ItemBase } from './facade/itemOps'
import type { ItemObject } from './rows/rowMappers'

/// The card fields an editor edits as text.
export type DraftField = 'title' | 'content' | 'due_date'
export type Draft = Partial<Pick<ItemObject, DraftField>>

/// What a store answers: the card as stored now, 'gone' when it no longer exists (deleted
/// elsewhere: nothing is left to save), or null when the save failed and was reported.
export type DraftStored = ItemObject | 'gone' | null

export interface DraftSaverDeps {
  /// The fields the editor edits.
  fields: readonly DraftField[]
  delayMs: number
  /// The fields as they may be stored now (an upload's placeholder already taken out).
  current(): Draft
  /// Stores the changed fields against the base (see `updateProjectItem`).
  store(draft: Draft, base: ItemBase): Promise<DraftStored>
  /// Work that will still change the text (an image upload) is running.
  busy?(): boolean
  /// Another writer's values kept by the store; `overrode` is true when one replaced an unsaved
  /// edit of the same field.
  adoptStored(fields: Draft, overrode: boolean): void
}

export interface DraftSaver {
  /// A change happened: (re)starts the timer.
  changed(): void
  /// Saves what is unsaved now; true when nothing is left unsaved.
  saveNow(): Promise<boolean>
  /// Forgets the unsaved edit (the card is discarded or deleted).
  drop(): void
  /// The host's copy of the card changed: taken as the base when nothing is unsaved or being saved.
  offerStored(item: ItemObject): boolean
  /// Something is waiting for the timer, being saved, or left unsaved by a failed save.
  hasPending(): boolean
}

const sameValue = (a: unknown, b: unknown) => (a ?? null) === (b ?? null)

export function createDraftSaver(initial: ItemObject, deps: DraftSaverDeps): DraftSaver {
  const { fields } = deps
  const pick = (source: Draft): Draft => Object.fromEntries(fields.map((field) => [field, source[field] ?? null])) as Draft
  const same = (a: Draft, b: Draft) => fields.every((field) => sameValue(a[field], b[field]))
  let lastSaved = pick(initial)
  let baseStamp = initial.updated_at
  let timer: ReturnType<typeof setTimeout> | null = null
  let saving = 0
  let queue: Promise<unknown> = Promise.resolve()

  const clearTimer = () => {
    if (timer !== null) clearTimeout(timer)
    timer = null
  }
  const accept = (item: ItemObject) => {
    lastSaved = pick(item)
    baseStamp = item.updated_at
  }
  const hasPending = () => timer !== null || saving > 0 || Boolean(deps.busy?.()) || !same(pick(deps.current()), lastSaved)

  const runSave = async (): Promise<boolean> => {
    const wanted = pick(deps.current())
    if (same(wanted, lastSaved)) return true
    const saved = await deps.store(wanted, { updated_at: baseStamp, ...lastSaved }).catch(() => null)
    if (saved === 'gone') return true
    if (!saved) return false
    // A field the store answers otherwise than sent is another writer's, kept over ours.
    const adopted: Draft = {}
    let overrode = false
    for (const field of fields) {
      if (sameValue(saved[field], wanted[field])) continue
      Object.assign(adopted, { [field]: saved[field] })
      if (!sameValue(wanted[field], lastSaved[field])) overrode = true
    }
    accept(saved)
    if (Object.keys(adopted).length > 0) deps.adoptStored(adopted, overrode)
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
      timer = setTimeout(() => void saveNow(), deps.delayMs)
    },
    saveNow,
    drop() {
      clearTimer()
      lastSaved = pick(deps.current())
    },
    offerStored(item) {
      if (hasPending()) return false
      accept(item)
      return true
    },
    hasPending,
  }
}

/// Stores a draft with `updateProjectItem` against its base; 'gone' when the card no longer exists.
/// Other failures reject.
export async function storeItemDraft(id: number, draft: Draft, base: ItemBase): Promise<ItemObject | 'gone'> {
  try {
    return await updateProjectItem(id, draft, base)
  } catch (failure) {
    if (errorText(failure) === `Item ${id} not found`) return 'gone'
    throw failure
  }
}
