/// The phone note screen's edit state over one card: loading, the dirty check, saving 2 s after the
/// last change (through the card editors' one draft saver), and leaving (back or unmount), where an
/// untouched fresh card is deleted and an edited one saved.
import { useEffect, useRef, useState } from 'react'
import { api, type ItemObject } from '../data/api'
import { checklistPatch, parseChecklist, type ChecklistEntry } from '../data/checklist'
import { createDraftSaver, type Draft as StoredDraft, type DraftSaver } from '../data/draftSaver'
import { newOpenEntry } from '../ui/cardEditor/checklistEdits'
import { withoutPlaceholders } from '../ui/cardEditor/imagePlaceholders'
import { itemColorOf } from './noteListOrder'

export const AUTOSAVE_MS = 2000

export interface Draft {
  title: string
  content: string
  /// YYYY-MM-DD or empty.
  due: string
  /// The text of a todo's add field.
  addText: string
}

const EMPTY_DRAFT: Draft = { title: '', content: '', due: '', addText: '' }
const MEMO_FIELDS = ['title', 'content'] as const
const TODO_FIELDS = ['title', 'content', 'due_date'] as const

/// True when the draft differs from the stored card; a todo's due date counts too.
export function isDirty(card: ItemObject | null, draft: Draft): boolean {
  if (!card) return false
  if (draft.title !== card.title || draft.content !== card.content) return true
  return card.kind === 'todo' && (draft.due || null) !== (card.due_date || null)
}

/// A fresh card left blank: nothing but white space in the title, the body and the add field.
export const isEmptyNew = (fresh: boolean, draft: Draft): boolean =>
  fresh && !draft.title.trim() && !draft.content.trim() && !draft.addText.trim()

export interface NoteDraftOptions {
  itemId: number
  fresh: boolean
  onBack(): void
  onError(error: unknown): void
}

export function useNoteDraft({ itemId, fresh, onBack, onError }: NoteDraftOptions) {
  const [card, setCard] = useState<ItemObject | null>(null)
  const [draft, setDraftState] = useState<Draft>(EMPTY_DRAFT)
  const [color, setColor] = useState<string | null>(null)
  const [saving, setSaving] = useState(false)
  // A todo's entries as edited: parsing the content back would eat a space typed at an entry's end.
  const [entries, setEntriesState] = useState<ChecklistEntry[]>([])
  const entriesRef = useRef<ChecklistEntry[]>([])
  // The unmount and the timers read the latest values through these, not through a stale render.
  const cardRef = useRef<ItemObject | null>(null)
  const draftRef = useRef<Draft>(EMPTY_DRAFT)
  const deleting = useRef(false)
  const saver = useRef<DraftSaver | null>(null)
  const latest = useRef({ fresh, onBack, onError })
  latest.current = { fresh, onBack, onError }

  const keepCard = (next: ItemObject | null) => {
    cardRef.current = next
    setCard(next)
  }
  const showDraft = (patch: Partial<Draft>) => {
    draftRef.current = { ...draftRef.current, ...patch }
    setDraftState(draftRef.current)
  }
  const setDraft = (patch: Partial<Draft>) => {
    showDraft(patch)
    if (patch.title !== undefined || patch.content !== undefined || patch.due !== undefined) saver.current?.changed()
  }
  const showEntries = (next: ChecklistEntry[]) => {
    entriesRef.current = next
    setEntriesState(next)
  }

  const startSaver = (loaded: ItemObject) => {
    const todo = loaded.kind === 'todo'
    saver.current = createDraftSaver(loaded, {
      fields: todo ? TODO_FIELDS : MEMO_FIELDS,
      delayMs: AUTOSAVE_MS,
      current: () => {
        const { title, content, due } = draftRef.current
        return { title, content: withoutPlaceholders(content), due_date: due || null }
      },
      async store(fields, base) {
        // A card being deleted has nothing left to save.
        if (deleting.current) return 'gone'
        setSaving(true)
        try {
          const saved = await api.updateProjectItem(loaded.id, fields, base)
          keepCard(saved)
          return saved
        } catch (error) {
          latest.current.onError(error)
          return null
        } finally {
          setSaving(false)
        }
      },
      // Another writer's title, body or due date, kept by the store, is shown in place of ours.
      adoptStored(fields: StoredDraft) {
        showDraft({
          ...(fields.title !== undefined && { title: fields.title }),
          ...(fields.content !== undefined && { content: fields.content }),
          ...(fields.due_date !== undefined && { due: fields.due_date ?? '' }),
        })
        if (todo && fields.content !== undefined) showEntries(parseChecklist(fields.content))
      },
    })
  }

  useEffect(() => {
    let live = true
    const load = async () => {
      const loaded = await api.getProjectItem(itemId)
      if (!live) return
      keepCard(loaded)
      showDraft({ title: loaded.title, content: loaded.content, due: loaded.due_date ?? '', addText: '' })
      showEntries(parseChecklist(loaded.content))
      startSaver(loaded)
      const { items } = await api.getProjectItems(loaded.project_id)
      if (live) setColor(itemColorOf(items, loaded))
    }
    load().catch((error) => live && latest.current.onError(error))
    return () => {
      live = false
    }
  }, [itemId])

  /// Saves the draft (or the draft with the given content); true when nothing is left unsaved.
  const save = async (content?: string): Promise<boolean> => {
    if (!cardRef.current || !saver.current || deleting.current) return true
    if (content !== undefined) showDraft({ content })
    return saver.current.saveNow()
  }
  const saveRef = useRef(save)
  saveRef.current = save

  const removeEmpty = async () => {
    deleting.current = true
    await api.deleteProjectItem(itemId)
  }

  // Leaving by any other road than the back button: a swipe, the system back, a tab change. The
  // work waits a microtask, so a remount at once (as development mode does) leaves the card alone.
  const mounted = useRef(false)
  useEffect(() => {
    mounted.current = true
    return () => {
      mounted.current = false
      queueMicrotask(() => {
        if (mounted.current) return
        const work = isEmptyNew(latest.current.fresh, draftRef.current) && cardRef.current && !deleting.current
          ? removeEmpty()
          : saveRef.current()
        void work.catch((error) => latest.current.onError(error)).finally(() => api.queueItemReindex(itemId))
      })
    }
  }, [itemId])

  /// A todo's entries changed: the content is rewritten, and the card's completed flag follows at
  /// once when all entries are ticked (or no longer are).
  const setEntries = (next: ChecklistEntry[]): string => {
    showEntries(next)
    const stored = cardRef.current
    const { content, completed: done } = checklistPatch(next, stored?.completed ?? false)
    setDraft({ content })
    if (stored && done !== undefined) {
      api.updateProjectItem(stored.id, { completed: done }).then(
        (saved) => cardRef.current && keepCard({ ...cardRef.current, completed: saved.completed, completed_at: saved.completed_at }),
        (error) => latest.current.onError(error),
      )
    }
    return content
  }

  /// Adds the add field's text as an open entry at the top and clears the field.
  const addEntry = (): string | null => {
    const entry = newOpenEntry(draftRef.current.addText)
    setDraft({ addText: '' })
    return entry ? setEntries([entry, ...entriesRef.current]) : null
  }

  const back = async () => {
    const stored = cardRef.current
    if (isEmptyNew(latest.current.fresh, draftRef.current) && stored && !deleting.current) {
      try {
        await removeEmpty()
      } catch (error) {
        deleting.current = false
        latest.current.onError(error)
      }
    } else if (stored?.kind === 'todo' && draftRef.current.addText.trim()) {
      const content = addEntry()
      await save(content ?? undefined)
    } else {
      await save()
    }
    latest.current.onBack()
  }

  return {
    card,
    draft,
    entries,
    color,
    saving,
    dirty: isDirty(card, draft),
    setDraft,
    keepCard,
    save,
    setEntries,
    addEntry,
    back,
    /// Marks the card as going, so no save or second delete runs; false undoes it.
    markDeleting: (on: boolean) => void (deleting.current = on),
  }
}
