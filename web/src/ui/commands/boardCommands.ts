/// The board's commands: its top bar and the card menu. To add one, see commandDescriptor.ts.
import { CheckSquare, Copy, EyeOff, Info, LayoutGrid, List, Maximize2, Mic, StickyNote, Trash2 } from 'lucide-react'
import type { ItemObject } from '../../data/api'
import type { SortDirection, SortKey } from '../board/boardArrange'
import type { CardHandlers } from '../board/cardHandlers'
import type { ListSort } from '../board/listOrder'
import type { CommandDescriptor } from './commandDescriptor'

/// What creating a card needs, from the board's top bar or from the workspace's keys.
export interface CardCreation {
  /// Creates the card; nothing happens without a board.
  createCard(kind: 'memo' | 'todo'): void
  /// A page, a dialog or the search overlay covers the board. Only the workspace's keys arrive then;
  /// the board's own buttons need not answer.
  boardCovered?(): boolean
}

/// The board's view state and actions behind its top bar.
export interface BoardBarContext extends CardCreation {
  hiddenCount: number
  hiddenOpen: boolean
  toggleHidden(): void
  startVoiceMemo(): void
  sortKey: SortKey | 'user' | null
  /// The direction the next press of each sort button applies.
  nextDate: SortDirection
  nextTitle: SortDirection
  arrange(key: SortKey): void
  restoreUserPositions(): void
  selectedCount: number
  deleteSelected(): void
  openFolderInfo(): void
  listActive: boolean
  /// No card to list.
  listEmpty: boolean
  enterList(): void
  leaveList(): void
  listSort: ListSort
  setListSort(sort: ListSort): void
  /// The canvas/stack switch, only in builds with the stack view.
  stack: { on: boolean; toggle(): void } | null
}

type BoardCommand = CommandDescriptor<BoardBarContext>

export const NEW_MEMO: CommandDescriptor<CardCreation> = {
  id: 'board.newMemo',
  label: '메모',
  title: '새 메모 카드 추가',
  icon: StickyNote,
  className: 'board-add-btn memo',
  keys: ['Mod-n'],
  when: (context) => !context.boardCovered?.(),
  run: (context) => context.createCard('memo'),
}

const NEW_TODO: BoardCommand = {
  id: 'board.newTodo',
  label: '할 일',
  title: '새 할 일 카드 추가',
  icon: CheckSquare,
  className: 'board-add-btn todo',
  run: (context) => context.createCard('todo'),
}

const VOICE_MEMO: BoardCommand = {
  id: 'board.voiceMemo',
  label: '음성',
  title: '음성 메모 — 말한 내용이 새 메모 카드에 실시간으로 저장됩니다 (설정 > AI 설정의 OpenAI 키 필요)',
  icon: Mic,
  className: 'board-add-btn voice',
  run: (context) => context.startVoiceMemo(),
}

const TOGGLE_HIDDEN: BoardCommand = {
  id: 'board.toggleHidden',
  label: (context) => `완료 ${context.hiddenCount}`,
  title: '숨긴 완료 목록 보기',
  icon: EyeOff,
  className: (context) => (context.hiddenOpen ? 'board-hidden-btn open' : 'board-hidden-btn'),
  when: (context) => context.hiddenCount > 0,
  run: (context) => context.toggleHidden(),
}

const sortClass = (key: SortKey | 'user') => (context: BoardBarContext) => (context.sortKey === key ? 'active' : undefined)

const SORT_BY_DATE: BoardCommand = {
  id: 'board.sortByDate',
  label: '날짜',
  title: (context) => (context.nextDate === 1 ? '생성일 오름차순(오래된 먼저)으로 정렬' : '생성일 내림차순(최신 먼저)으로 정렬'),
  className: sortClass('date'),
  run: (context) => context.arrange('date'),
}

const SORT_BY_TITLE: BoardCommand = {
  id: 'board.sortByTitle',
  label: '제목',
  title: (context) => (context.nextTitle === 1 ? '제목 가나다순으로 정렬' : '제목 역순(하→가)으로 정렬'),
  className: sortClass('title'),
  run: (context) => context.arrange('title'),
}

const RESTORE_USER_POSITIONS: BoardCommand = {
  id: 'board.restoreUserPositions',
  label: '사용자',
  title: '사용자가 배치한 위치로 복원',
  className: sortClass('user'),
  run: (context) => context.restoreUserPositions(),
}

const FOLDER_INFO: BoardCommand = {
  id: 'board.folderInfo',
  label: '폴더 정보',
  title: '요약된 폴더 정보 보기',
  icon: Info,
  className: 'board-add-btn folder-info',
  run: (context) => context.openFolderInfo(),
}

const DELETE_SELECTED: BoardCommand = {
  id: 'board.deleteSelected',
  label: (context) => `삭제 ${context.selectedCount}`,
  title: '선택한 카드 삭제',
  icon: Trash2,
  className: 'board-selection-delete',
  when: (context) => context.selectedCount > 0,
  run: (context) => context.deleteSelected(),
}

const LIST_VIEW: BoardCommand = {
  id: 'board.listView',
  label: '목록',
  title: '목록 보기 — 왼쪽 카드 목록과 함께 전체 화면으로 봅니다',
  icon: List,
  className: 'board-add-btn view-switch',
  when: (context) => !context.listActive,
  disabled: (context) => context.listEmpty,
  run: (context) => context.enterList(),
}

const CANVAS_VIEW: BoardCommand = {
  id: 'board.canvasView',
  label: '카드',
  title: '카드 보기 — 자유 배치 보드로 돌아갑니다',
  icon: LayoutGrid,
  className: 'board-add-btn view-switch',
  when: (context) => context.listActive,
  run: (context) => context.leaveList(),
}

const STACK_SWITCH: BoardCommand = {
  id: 'board.stackView',
  label: (context) => (context.stack?.on ? '캔버스' : '스택'),
  title: (context) => (context.stack?.on ? '캔버스 보기' : '스택 보기'),
  className: 'board-add-btn view-switch',
  when: (context) => context.stack !== null,
  run: (context) => context.stack?.toggle(),
}

const listSortCommand = (sort: ListSort, label: string, title: string): BoardCommand => ({
  id: `board.listSort.${sort}`,
  label,
  title,
  className: (context) => (context.listSort === sort ? 'active' : undefined),
  run: (context) => context.setListSort(sort),
})

// The list and the stack are ordered; the canvas is arranged.
const ordered = (context: BoardBarContext) => context.listActive || context.stack?.on === true

/// A button of the top bar, or a group of them drawn together in a box of that class.
export type TopBarEntry = BoardCommand | { group: string; commands: readonly BoardCommand[]; when?(context: BoardBarContext): boolean }

export const BOARD_TOP_BAR: readonly TopBarEntry[] = [
  TOGGLE_HIDDEN,
  NEW_MEMO,
  NEW_TODO,
  VOICE_MEMO,
  LIST_VIEW,
  CANVAS_VIEW,
  STACK_SWITCH,
  { group: 'board-sort-group', commands: [SORT_BY_DATE, SORT_BY_TITLE, RESTORE_USER_POSITIONS], when: (context) => !ordered(context) },
  {
    group: 'board-sort-group',
    commands: [
      listSortCommand('created', '생성일', '생성일 최신순으로 정렬'),
      listSortCommand('updated', '수정일', '수정일 최신순으로 정렬'),
      listSortCommand('title', '제목', '제목 가나다순으로 정렬'),
    ],
    when: ordered,
  },
  FOLDER_INFO,
  DELETE_SELECTED,
]

/// The card whose menu is open, and the board's handlers.
export interface CardMenuContext {
  item: ItemObject
  handlers: CardHandlers
}

type CardCommand = CommandDescriptor<CardMenuContext>

export const CARD_MENU: readonly CardCommand[] = [
  {
    id: 'card.copy',
    label: '복사',
    title: '내용을 클립보드로 복사',
    icon: Copy,
    run: ({ item, handlers }) => handlers.menuCopy(item),
  },
  {
    id: 'card.hide',
    label: '숨기기',
    title: '카드 숨기기 (연결된 메모 포함)',
    icon: EyeOff,
    run: ({ item, handlers }) => handlers.menuHide(item),
  },
  {
    id: 'card.applySizeToAll',
    label: '크기 일괄적용',
    title: '이 카드의 크기를 모든 카드에 적용',
    icon: Maximize2,
    run: ({ item, handlers }) => handlers.menuApplySize(item),
  },
  {
    id: 'card.delete',
    label: '삭제',
    title: '항목 삭제',
    icon: Trash2,
    run({ item, handlers }, origin) {
      const box = origin?.getBoundingClientRect()
      handlers.menuDelete(item, box && { x: box.left + box.width / 2, y: box.top })
    },
  },
]
