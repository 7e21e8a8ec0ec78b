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
