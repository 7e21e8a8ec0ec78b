/// The rows of the dashboard's cards, loaded on mount and again after every remote change; null
/// until a list has arrived.
import { useEffect, useState } from 'react'
import {
  getFavoriteItems,
  getRecentMemos,
  getRemainingTodos,
  type FavoriteItem,
  type RecentMemo,
  type RemainingTodo,
} from '../../data/rows/dashboardQueries'
import { onRemoteChange } from '../onRemoteChange'

export const RECENT_MEMO_COUNT = 5
export const REMAINING_TODO_COUNT = 100

export interface HomeLists {
  favorites: FavoriteItem[] | null
  memos: RecentMemo[] | null
  todos: RemainingTodo[] | null
}

export function useHomeLists(): HomeLists {
  const [favorites, setFavorites] = useState<FavoriteItem[] | null>(null)
  const [memos, setMemos] = useState<RecentMemo[] | null>(null)
  const [todos, setTodos] = useState<RemainingTodo[] | null>(null)

  useEffect(() => {
    let alive = true
    // A failed load leaves its widget as it was.
    const load = () => {
      getFavoriteItems().then((rows) => alive && setFavorites(rows), () => undefined)
      getRecentMemos(RECENT_MEMO_COUNT).then((rows) => alive && setMemos(rows), () => undefined)
      getRemainingTodos(REMAINING_TODO_COUNT).then((rows) => alive && setTodos(rows), () => undefined)
    }
    load()
    const stop = onRemoteChange(load)
    return () => {
      alive = false
      stop()
    }
  }, [])

  return { favorites, memos, todos }
}
