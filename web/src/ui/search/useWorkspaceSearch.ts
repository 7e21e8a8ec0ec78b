/// The workspace search: the shared card search with the header's drop-down and the overlay. The
/// drop-down opens when a keyword answer arrives or the search key is pressed, and closes when the
/// box empties.
import { useCallback, useState } from 'react'
import type { SearchAnswers } from './searchSections'
import { useUnifiedSearch, type SearchBackend } from './useUnifiedSearch'

export { TYPING_DELAY_MS, type SearchBackend } from './useUnifiedSearch'

export interface WorkspaceSearch {
  answers: SearchAnswers
  panelOpen: boolean
  overlayOpen: boolean
  type(text: string): void
  submit(): void
  clear(): void
  openPanel(): void
  closePanel(): void
  openOverlay(): void
  /// Closes the panel and the overlay, as opening a result does.
  closeAll(): void
  closeOverlay(): void
}

export function useWorkspaceSearch(showError: (error: unknown) => void, backend?: SearchBackend): WorkspaceSearch {
  const [panelOpen, setPanelOpen] = useState(false)
  const [overlayOpen, setOverlayOpen] = useState(false)
  const search = useUnifiedSearch(showError, { backend, splitExtra: true, onKeywordAnswer: () => setPanelOpen(true) })
  const { answers, onQueryChange, onEnter, clear } = search

  return {
    answers,
    panelOpen,
    overlayOpen,
    type: useCallback(
      (text: string) => {
        if (!text.trim()) setPanelOpen(false)
        onQueryChange(text)
      },
      [onQueryChange],
    ),
    submit: () => {
      if (answers.query.trim()) setPanelOpen(true)
      onEnter()
    },
    clear: useCallback(() => {
      setPanelOpen(false)
      clear()
    }, [clear]),
    openPanel: () => {
      if (answers.keyword && answers.query.trim()) setPanelOpen(true)
    },
    closePanel: useCallback(() => setPanelOpen(false), []),
    openOverlay: useCallback(() => setOverlayOpen(true), []),
    closeOverlay: useCallback(() => setOverlayOpen(false), []),
    closeAll: useCallback(() => {
      setPanelOpen(false)
      setOverlayOpen(false)
    }, []),
  }
}
