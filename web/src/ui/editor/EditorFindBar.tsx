import { ChevronDown, ChevronUp, Search, X } from 'lucide-react'
import type { KeyboardEvent, RefObject, SyntheticEvent } from 'react'
import type { MatchCount } from './findMatches'

export interface EditorFindBarProps {
  query: string
  onQueryChange: (text: string) => void
  replaceText: string
  onReplaceChange: (text: string) => void
  match: MatchCount
  onNext: () => void
  onPrev: () => void
  onReplace: () => void
  onReplaceAll: () => void
  onClose: () => void
  inputRef: RefObject<HTMLInputElement | null>
}

function countText(query: string, match: MatchCount): string {
  if (!query) return ''
  if (match.total === 0) return '없음'
  return `${match.current || '-'}/${match.total}`
}

// Keys and presses in the bar belong to it, not to the editor or the bar's hosts.
const keep = (event: SyntheticEvent) => event.stopPropagation()

/// The in-note find and replace bar shown in the editor's search panel.
export function EditorFindBar(props: EditorFindBarProps) {
  const { query, replaceText, match, inputRef } = props
  const empty = query !== '' && match.total === 0
  const idle = query === ''
  const onKeys = (onEnter: (shift: boolean) => void) => (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.nativeEvent.isComposing) return
    if (event.key === 'Enter') {
      event.preventDefault()
      onEnter(event.shiftKey)
    } else if (event.key === 'Escape') {
      event.preventDefault()
      props.onClose()
    }
  }
  return (
    <div className="editor-find-bar" onKeyDown={keep} onMouseDown={keep} onPointerDown={keep}>
      <div className="editor-find-group">
        <Search className="editor-find-icon" size={12} aria-hidden="true" />
        <input
          ref={inputRef}
          className={empty ? 'editor-find-input is-empty' : 'editor-find-input'}
          placeholder="메모 내 검색"
          value={query}
          main-field="true"
          onChange={(event) => props.onQueryChange(event.target.value)}
          onKeyDown={onKeys((shift) => (shift ? props.onPrev() : props.onNext()))}
        />
        <span className="editor-find-count">{countText(query, match)}</span>
        <button type="button" title="이전 (Shift+Enter)" disabled={idle} onClick={props.onPrev}>
          <ChevronUp size={14} />
        </button>
        <button type="button" title="다음 (Enter)" disabled={idle} onClick={props.onNext}>
          <ChevronDown size={14} />
        </button>
      </div>
      <div className="editor-find-group">
        <input
          className="editor-find-input"
          placeholder="바꿀 내용"
          value={replaceText}
          onChange={(event) => props.onReplaceChange(event.target.value)}
          onKeyDown={onKeys(() => props.onReplace())}
        />
        <button type="button" title="현재 매치를 바꾸고 다음으로 (Enter)" disabled={idle} onClick={props.onReplace}>
          바꾸기
        </button>
        <button type="button" title="모든 매치를 한 번에 바꾸기" disabled={idle} onClick={props.onReplaceAll}>
          모두
        </button>
      </div>
      <button type="button" className="editor-find-close" title="닫기 (Esc)" onClick={props.onClose}>
        <X size={14} />
      </button>
    </div>
  )
}
