/// The workspace's keyboard shortcuts: F1, Escape over the pages, Ctrl/Cmd+A, F, N and T.
import { useEffect, useRef } from 'react'
import { isEditableTarget } from './editableTarget'
import { readClipboardText } from './readClipboardText'
import type { PageFlags } from './workspaceNavigation'

export interface WorkspaceKeyContext {
  pages: PageFlags
  confirmOpen(): boolean
  /// The login dialog keeps Escape for itself.
  loginOpen: boolean
  /// So does the feedback dialog.
  feedbackOpen: boolean
  searchOverlayOpen(): boolean
  openSearchOverlay(): void
  /// Selects the text of the overlay's search box.
  selectSearchText(): void
  /// Closes the settings page and opens the manual.
  openManual(): void
  closeSettings(): void
  closeIntegration(): void
  /// Selects all in the editor that has the focus; false when there is none.
  selectAllInEditor(): boolean
  /// Opens the find bar of the active editor; false when there is none.
  findInEditor(): boolean
  /// The board's create hook; nothing happens without a board.
  createCard(kind: 'memo' | 'todo'): void
  /// Hands clipboard text to the board's todo hook; false when the board registered none.
  clipboardTodo(text: string): boolean
}

export function useWorkspaceKeys(context: WorkspaceKeyContext): void {
  const latest = useRef(context)
  latest.current = context
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const now = latest.current
      const { pages } = now
      if (event.key === 'F1') {
        if (now.confirmOpen()) return
        event.preventDefault()
        now.openManual()
        return
      }
      if (event.key === 'Escape') {
        if (event.defaultPrevented || now.searchOverlayOpen() || pages.manual || now.loginOpen || now.feedbackOpen || now.confirmOpen()) return
        if (pages.settings) now.closeSettings()
        else if (pages.integration) now.closeIntegration()
        return
      }
      if (!(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey) return
      const key = event.key.toLowerCase()
      if (key === 'a') {
        if (pages.settings || pages.shared || pages.manual || now.searchOverlayOpen() || now.confirmOpen() || isEditableTarget(event.target)) return
        if (now.selectAllInEditor()) event.preventDefault()
        return
      }
      if (key !== 'f' && key !== 'n' && key !== 't') return
      if (pages.settings || pages.shared || now.confirmOpen()) return
      if (key === 'f') {
        // The focused editor's own find already took it.
        if (event.defaultPrevented) return
        event.preventDefault()
        if (now.searchOverlayOpen()) now.selectSearchText()
        else if (!now.findInEditor()) now.openSearchOverlay()
        return
      }
      if (now.searchOverlayOpen()) return
      event.preventDefault()
      if (key === 'n') {
        now.createCard('memo')
      } else {
        void readClipboardText().then((text) => {
          const trimmed = text.trim()
          const { clipboardTodo, createCard } = latest.current
          if (!trimmed || !clipboardTodo(trimmed)) createCard('todo')
        })
      }
    }
    window.addEventListener('keydown', onKey)
    return () => window.removeEventListener('keydown', onKey)
  }, [])
}
