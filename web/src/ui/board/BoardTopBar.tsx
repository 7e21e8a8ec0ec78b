/// The board's floating top bar: hidden cards, new memo, todo and voice memo, the list/canvas switch,
/// arranging (or the list order in list mode), the folder information and deleting the selection.
import { CheckSquare, EyeOff, Info, LayoutGrid, List, Mic, StickyNote, Trash2 } from 'lucide-react'
import type { Ref } from 'react'
import type { SortDirection, SortKey } from './boardArrange'
import type { ListSort } from './listOrder'

const LIST_SORTS: { sort: ListSort; label: string; title: string }[] = [
  { sort: 'created', label: '생성일', title: '생성일 최신순으로 정렬' },
  { sort: 'updated', label: '수정일', title: '수정일 최신순으로 정렬' },
  { sort: 'title', label: '제목', title: '제목 가나다순으로 정렬' },
]

export interface BoardTopBarProps {
  ref: Ref<HTMLDivElement>
  hiddenCount: number
  hiddenOpen: boolean
  onToggleHidden(): void
  listActive: boolean
  /// No card to list.
  listDisabled: boolean
  onEnterList(): void
  onLeaveList(): void
  listSort: ListSort
  onListSort(sort: ListSort): void
  /// The canvas/stack switch, only in builds with the stack view.
  stack: { on: boolean; toggle(): void } | null
  onCreate(kind: 'memo' | 'todo'): void
  onVoiceMemo(): void
  sortKey: SortKey | 'user' | null
  /// The direction the next press of each sort button applies.
  nextDate: SortDirection
  nextTitle: SortDirection
  onArrange(key: SortKey): void
  onRestoreUser(): void
  selectedCount: number
  onDeleteSelected(): void
  onOpenFolderInfo(): void
}

export function BoardTopBar(props: BoardTopBarProps) {
  const sortButton = (key: SortKey | 'user') => (props.sortKey === key ? 'active' : undefined)
  return (
    <div className="board-topbar" ref={props.ref}>
      {props.hiddenCount > 0 && (
        <button
          type="button"
          className={props.hiddenOpen ? 'board-hidden-btn open' : 'board-hidden-btn'}
          title="숨긴 완료 목록 보기"
          onClick={props.onToggleHidden}
        >
          <EyeOff size={13} /> 완료 {props.hiddenCount}
        </button>
      )}
      <button type="button" className="board-add-btn memo" title="새 메모 카드 추가" onClick={() => props.onCreate('memo')}>
        <StickyNote size={13} /> 메모
      </button>
      <button type="button" className="board-add-btn todo" title="새 할 일 카드 추가" onClick={() => props.onCreate('todo')}>
        <CheckSquare size={13} /> 할 일
      </button>
      <button
        type="button"
        className="board-add-btn voice"
        title="음성 메모 — 말한 내용이 새 메모 카드에 실시간으로 저장됩니다 (설정 > AI 설정의 OpenAI 키 필요)"
        onClick={props.onVoiceMemo}
      >
        <Mic size={13} /> 음성
      </button>
      {props.listActive ? (
        <button type="button" className="board-add-btn view-switch" title="카드 보기 — 자유 배치 보드로 돌아갑니다" onClick={props.onLeaveList}>
          <LayoutGrid size={13} /> 카드
        </button>
      ) : (
        <button
          type="button"
          className="board-add-btn view-switch"
          title="목록 보기 — 왼쪽 카드 목록과 함께 전체 화면으로 봅니다"
          disabled={props.listDisabled}
          onClick={props.onEnterList}
        >
          <List size={13} /> 목록
        </button>
      )}
      {props.stack && (
        <button type="button" className="board-add-btn view-switch" title={props.stack.on ? '캔버스 보기' : '스택 보기'} onClick={props.stack.toggle}>
          {props.stack.on ? '캔버스' : '스택'}
        </button>
      )}
      {props.listActive || props.stack?.on ? (
        <div className="board-sort-group">
          {LIST_SORTS.map(({ sort, label, title }) => (
            <button key={sort} type="button" className={props.listSort === sort ? 'active' : undefined} title={title} onClick={() => props.onListSort(sort)}>
              {label}
            </button>
          ))}
        </div>
      ) : (
      <div className="board-sort-group">
        <button
          type="button"
          className={sortButton('date')}
          title={props.nextDate === 1 ? '생성일 오름차순(오래된 먼저)으로 정렬' : '생성일 내림차순(최신 먼저)으로 정렬'}
          onClick={() => props.onArrange('date')}
        >
          날짜
        </button>
        <button
          type="button"
          className={sortButton('title')}
          title={props.nextTitle === 1 ? '제목 가나다순으로 정렬' : '제목 역순(하→가)으로 정렬'}
          onClick={() => props.onArrange('title')}
        >
          제목
        </button>
        <button type="button" className={sortButton('user')} title="사용자가 배치한 위치로 복원" onClick={props.onRestoreUser}>
          사용자
        </button>
      </div>
      )}
      <button type="button" className="board-add-btn folder-info" title="요약된 폴더 정보 보기" onClick={props.onOpenFolderInfo}>
        <Info size={13} /> 폴더 정보
      </button>
      {props.selectedCount > 0 && (
        <button type="button" className="board-selection-delete" title="선택한 카드 삭제" onClick={props.onDeleteSelected}>
          <Trash2 size={13} /> 삭제 {props.selectedCount}
        </button>
      )}
    </div>
  )
}
