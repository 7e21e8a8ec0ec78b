import { useEffect, useRef, type RefObject } from 'react'
import { SearchBox } from './SearchBox'
import { SearchResultPanel, type SearchPanelActions } from './SearchResultPanel'
import { hasSearchContent } from './searchSections'
import type { WorkspaceSearch } from './useWorkspaceSearch'

/// The search as a modal layer over the window (Ctrl/Cmd+F with no editor active). Escape and a
/// press beside the modal close it; its input takes the focus with the text selected.
export function SearchOverlay(props: { search: WorkspaceSearch; actions: SearchPanelActions; inputRef: RefObject<HTMLInputElement | null> }) {
  const { search, inputRef } = props
  const modal = useRef<HTMLDivElement>(null)
  const { closeOverlay } = search
  useEffect(() => {
    inputRef.current?.focus()
    inputRef.current?.select()
    // Ahead of the workspace's own Escape handling, which leaves a prevented Escape alone.
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.isComposing) return
      event.preventDefault()
      closeOverlay()
    }
    document.addEventListener('keydown', onKey)
    return () => document.removeEventListener('keydown', onKey)
  }, [closeOverlay, inputRef])
  return (
    <div
      className="global-search-overlay"
      onMouseDown={(event) => {
        if (!modal.current?.contains(event.target as Node)) closeOverlay()
      }}
    >
      <div ref={modal} className="global-search-modal" role="dialog" aria-modal="true" aria-label="검색">
        <SearchBox search={search} inputRef={inputRef} />
        {hasSearchContent(search.answers) && <SearchResultPanel answers={search.answers} actions={props.actions} />}
      </div>
    </div>
  )
}
