import { useCallback, useEffect, useRef, useState } from 'react'
import { errorText } from '../../data/errorText'
import type { ItemObject } from '../../data/rows/rowMappers'
import { listFolderTodoItems, listInboxTodos, listTodoFoldersWithRemaining, type TodoFolderEntry } from '../../data/todos/todoOps'
import { onRemoteChange } from '../onRemoteChange'

export interface TodoPanelLists {
  folders: TodoFolderEntry[]
  inbox: { open: ItemObject[]; done: ItemObject[] }
  /// The chosen folder's todo cards; the list builds the checklist views of those it draws.
  cards: { open: ItemObject[]; done: ItemObject[] }
}

const EMPTY: TodoPanelLists = { folders: [], inbox: { open: [], done: [] }, cards: { open: [], done: [] } }

/// The panel's lists for the chosen folder (null: the inbox), loaded while open and after every
/// "data-changed". Refreshes are numbered: an answer that a newer refresh overtook is dropped, so
/// a slow read begun before a write never puts the old list back.
export function useTodoPanelData(open: boolean, folderId: number | null, setError: (message: string) => void) {
  const [lists, setLists] = useState<TodoPanelLists>(EMPTY)
  const latest = useRef(0)

  const refresh = useCallback(async () => {
    const mine = ++latest.current
    try {
      // Both reads at once: one wait for the panel, not two in a row.
      const [folders, chosen] = await Promise.all([
        listTodoFoldersWithRemaining(),
        folderId === null ? listInboxTodos().then((inbox) => ({ inbox })) : listFolderTodoItems(folderId).then((cards) => ({ cards })),
      ])
      if (mine === latest.current) setLists({ ...EMPTY, folders, ...chosen })
    } catch (error) {
      if (mine === latest.current) {
        setLists((now) => ({ ...now, inbox: EMPTY.inbox, cards: EMPTY.cards }))
        setError(errorText(error))
      }
    }
  }, [folderId, setError])

  useEffect(() => {
    if (!open) return
    void refresh()
    return onRemoteChange(() => void refresh())
  }, [open, refresh])

  return { lists, refresh }
}
