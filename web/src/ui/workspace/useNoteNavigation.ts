/// Back and forward between opened notes: Alt+Left/Right and the mouse's back and forward buttons.
/// The web view's own history never moves.
import { useEffect, useRef } from 'react'
import { isEditableTarget } from './editableTarget'
import type { NoteEntry, NoteHistory } from './noteHistory'

export interface NoteNavigationContext {
  history: NoteHistory
  selectedId: number | null
  /// The loaded board data, tagged with its folder.
  board: { folderId: number; items: readonly { id: number; hidden: boolean }[] } | null
  /// The board's hook that opens a card; answers whether it could (false without a board).
  openItem(itemId: number): boolean
  focusItem(itemId: number): void
  /// Closes the pages, leaves home and selects the folder.
  openFolder(folderId: number): void
}

const IS_MAC = typeof navigator !== 'undefined' && navigator.userAgent.includes('Mac')
const BACK_BUTTON = 3
const FORWARD_BUTTON = 4

/// Goes to the next entry of the history that can still be shown; skips cards hidden meanwhile.
export function stepNoteHistory(context: NoteNavigationContext, direction: 'back' | 'forward'): void {
  for (;;) {
    const entry: NoteEntry | null = direction === 'back' ? context.history.beginBack() : context.history.beginForward()
    if (!entry) return
    if (entry.projectId === context.selectedId) {
      const { board } = context
      if (board?.folderId === entry.projectId && !board.items.some((item) => item.id === entry.itemId && !item.hidden)) continue
      if (!context.openItem(entry.itemId)) context.focusItem(entry.itemId)
      return
    }
    context.openFolder(entry.projectId)
    context.focusItem(entry.itemId)
    return
  }
}

export function useNoteNavigation(context: NoteNavigationContext): void {
  const latest = useRef(context)
  latest.current = context
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!event.altKey || event.metaKey || event.ctrlKey || event.shiftKey) return
      if (event.key !== 'ArrowLeft' && event.key !== 'ArrowRight') return
      // On macOS Alt+arrows move by words in text.
      if (IS_MAC && isEditableTarget(event.target)) return
      event.preventDefault()
      stepNoteHistory(latest.current, event.key === 'ArrowLeft' ? 'back' : 'forward')
    }
    const onMouseUp = (event: MouseEvent) => {
      if (event.button !== BACK_BUTTON && event.button !== FORWARD_BUTTON) return
      event.preventDefault()
      stepNoteHistory(latest.current, event.button === BACK_BUTTON ? 'back' : 'forward')
    }
    const onAuxClick = (event: MouseEvent) => {
      if (event.button === BACK_BUTTON || event.button === FORWARD_BUTTON) event.preventDefault()
    }
    window.addEventListener('keydown', onKey, true)
    window.addEventListener('mouseup', onMouseUp)
    window.addEventListener('auxclick', onAuxClick)
    return () => {
      window.removeEventListener('keydown', onKey, true)
      window.removeEventListener('mouseup', onMouseUp)
      window.removeEventListener('auxclick', onAuxClick)
    }
  }, [])
}
