import { CircleHelp, ListTodo, MessageSquarePlus, NotebookText, Settings, Share2 } from 'lucide-react'
import type { ReactNode, RefObject } from 'react'
import { IS_SHELL } from '../../data/runtime'
import { TessunIcon } from './TessunIcon'

export interface WorkspaceHeaderProps {
  todoOpen: boolean
  sharedOpen: boolean
  notionOpen: boolean
  settingsOpen: boolean
  /// The todo and Notion buttons: clicks on them are not outside clicks for their panels.
  todoButton: RefObject<HTMLButtonElement | null>
  notionButton: RefObject<HTMLButtonElement | null>
  /// The search box with its drop-down.
  search: ReactNode
  onHome(): void
  onTodo(): void
  onShared(): void
  onNotion(): void
  onFeedback(): void
  onHelp(): void
  onSettings(): void
}

// The tooltip lives in `data-tip` alone: a native title would show a second one. The screen inspector
// reads `data-tip` in its place.
function HeaderButton(props: { className: string; tip: string; on?: boolean; right?: boolean; onClick(): void; children: ReactNode; buttonRef?: RefObject<HTMLButtonElement | null> }) {
  const classes = [props.className, 'hdr-tip', props.right && 'hdr-tip-right', props.on && 'on'].filter(Boolean).join(' ')
  return (
    <button ref={props.buttonRef} type="button" className={classes} data-tip={props.tip} aria-label={props.tip} aria-pressed={props.on} onClick={props.onClick}>
      {props.children}
    </button>
  )
}

/// The workspace's top bar: title, panel and page buttons.
export function WorkspaceHeader(props: WorkspaceHeaderProps) {
  return (
    <header className="memo-view-header">
      <div className="memo-view-title clickable hdr-tip" data-tip="홈 화면" role="button" tabIndex={0} onClick={props.onHome}>
        <TessunIcon size={20} />
        <h1>오르반 노트</h1>
      </div>
      <HeaderButton className="task-header-todo" tip="할일" on={props.todoOpen} onClick={props.onTodo} buttonRef={props.todoButton}>
        <ListTodo size={18} />
      </HeaderButton>
      <HeaderButton className="task-header-share" tip="공유 메모" on={props.sharedOpen} onClick={props.onShared}>
        <Share2 size={18} />
      </HeaderButton>
      <HeaderButton className="task-header-notion" tip="노션" on={props.notionOpen} onClick={props.onNotion} buttonRef={props.notionButton}>
        <NotebookText size={18} />
      </HeaderButton>
      <div className="task-header-search-group">
        {props.search}
        {IS_SHELL && (
          <HeaderButton className="task-header-settings" tip="기능 추가·수정 요청하기" right onClick={props.onFeedback}>
            <MessageSquarePlus size={18} />
          </HeaderButton>
        )}
        <HeaderButton className="task-header-settings" tip="도움말 (F1)" right onClick={props.onHelp}>
          <CircleHelp size={18} />
        </HeaderButton>
        {IS_SHELL && (
          <HeaderButton className="task-header-settings" tip="설정" right on={props.settingsOpen} onClick={props.onSettings}>
            <Settings size={18} />
          </HeaderButton>
        )}
      </div>
    </header>
  )
}
