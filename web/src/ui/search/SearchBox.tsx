import { Search, X } from 'lucide-react'
import type { KeyboardEvent, ReactNode, RefObject } from 'react'
import type { WorkspaceSearch } from './useWorkspaceSearch'

export const SEARCH_PLACEHOLDER = '검색 (Enter: AI 검색)'

/// The search input with its clear button, shared by the header and the overlay.
export function SearchBox(props: {
  search: WorkspaceSearch
  inputRef?: RefObject<HTMLInputElement | null>
  boxRef?: RefObject<HTMLDivElement | null>
  /// Shown inside the box, below which it drops down.
  children?: ReactNode
  onEscape?(): void
  onFocus?(): void
}) {
  const { search } = props
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.nativeEvent.isComposing) return
    if (event.key === 'Enter') {
      event.preventDefault()
      search.submit()
    } else if (event.key === 'Escape' && props.onEscape) {
      event.preventDefault()
      props.onEscape()
    }
  }
  return (
    <div ref={props.boxRef} className="task-global-search">
      <Search size={14} />
      <input
        ref={props.inputRef}
        type="text"
        value={search.answers.query}
        placeholder={SEARCH_PLACEHOLDER}
        aria-label="검색"
        onChange={(event) => search.type(event.target.value)}
        onKeyDown={onKeyDown}
        onFocus={props.onFocus}
      />
      {search.answers.query && (
        <button type="button" className="task-global-search-clear hdr-tip" data-tip="지우기" aria-label="지우기" onClick={search.clear}>
          <X size={14} />
        </button>
      )}
      {props.children}
    </div>
  )
}
