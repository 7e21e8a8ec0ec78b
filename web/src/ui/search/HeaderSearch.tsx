import { useEffect, useRef } from 'react'
import { SearchBox } from './SearchBox'
import { SearchResultPanel, type SearchPanelActions } from './SearchResultPanel'
import { hasSearchContent } from './searchSections'
import type { WorkspaceSearch } from './useWorkspaceSearch'

/// The header's search box with its drop-down; hidden while the overlay shows the same search.
export function HeaderSearch({ search, actions }: { search: WorkspaceSearch; actions: SearchPanelActions }) {
  const group = useRef<HTMLDivElement>(null)
  const { closePanel } = search
  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      if (!group.current?.contains(event.target as Node)) closePanel()
    }
    document.addEventListener('mousedown', onPress)
    return () => document.removeEventListener('mousedown', onPress)
  }, [closePanel])
  const dropDown = search.panelOpen && !search.overlayOpen && hasSearchContent(search.answers)
  return (
    <SearchBox search={search} boxRef={group} onEscape={closePanel} onFocus={search.openPanel}>
      {dropDown && <SearchResultPanel answers={search.answers} actions={actions} />}
    </SearchBox>
  )
}
