/// The rows of the dashboard's cards, loaded on mount and again after every remote change (the
/// remaining todos also after a todo operation's write); null until a list has arrived.
import { useEffect, useState } from 'react'
import { earlyRead } from '../../data/earlyRead'
import {
  getFavoriteItems,
  getRecentMemos,
  getRemainingTodos,
  type FavoriteItem,
  type RecentMemo,
  type RemainingTodo,
} from '../../data/rows/dashboardQueries'
import { onTodoPanelChanged } from '../../data/todos/todoChanges'
import { useStartupStatus } from '../kit/startupStatus'
import { onRemoteChange } from '../onRemoteChange'

export const RECENT_MEMO_COUNT = 5
export const REMAINING_TODO_COUNT = 100

/// The lists' first reads, which the boot may send beside the start-up chain.
export const HOME_LIST_READS = {
  favorites: earlyRead((db) => getFavoriteItems(db)),
  memos: earlyRead((db) => getRecentMemos(RECENT_MEMO_COUNT, db)),
  todos: earlyRead((db) => getRemainingTodos(REMAINING_TODO_COUNT, db)),
}

export interface HomeLists {
  favorites: FavoriteItem[] | null
  memos: RecentMemo[] | null
  todos: RemainingTodo[] | null
}

export function useHomeLists(): HomeLists {
  // Lists already answered draw in the first frame; taking them below then changes nothing.
  const [favorites, setFavorites] = useState<FavoriteItem[] | null>(() => HOME_LIST_READS.favorites.answered())
  const [memos, setMemos] = useState<RecentMemo[] | null>(() => HOME_LIST_READS.memos.answered())
  const [todos, setTodos] = useState<RemainingTodo[] | null>(() => HOME_LIST_READS.todos.answered())
  // The home may mount while the start-up chain holds the workspace, before a vault switch empties
  // the tables: once the chain lets go, the lists are read again (the early answer when nothing was
  // written meanwhile).
  const released = useStartupStatus().phase !== 'holding'

  useEffect(() => {
    let alive = true
    // A failed load leaves its widget as it was.
    const loadTodos = () => HOME_LIST_READS.todos.take().then((rows) => alive && setTodos(rows), () => undefined)
    const load = () => {
      HOME_LIST_READS.favorites.take().then((rows) => alive && setFavorites(rows), () => undefined)
      HOME_LIST_READS.memos.take().then((rows) => alive && setMemos(rows), () => undefined)
      void loadTodos()
    }
    load()
    // A todo written in the todo panel or the calendar changes only the remaining todos.
    const stops = [onRemoteChange(load), onTodoPanelChanged(() => void loadTodos())]
    return () => {
      alive = false
      for (const stop of stops) stop()
    }
  }, [released])

  return { favorites, memos, todos }
}
