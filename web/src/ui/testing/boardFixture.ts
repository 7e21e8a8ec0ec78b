/// A board's cards, controller and handle for component tests: items with defaults, every controller
/// request a mock.
import { createRef, type RefObject } from 'react'
import { vi } from 'vitest'
import type { ItemObject } from '../../data/api'
import type { BoardHandle, TaskBoardViewProps } from '../board/TaskBoardView'

export function makeItem(id: number, fields: Partial<ItemObject> = {}): ItemObject {
  return {
    id, project_id: 1, uid: `uid${id}`, kind: 'memo', title: `카드 ${id}`, content: `content-${id}`, completed: false,
    completed_at: null, hidden: false, favorite: false, start_date: null, due_date: null, show_on_calendar: false,
    sort_order: id, pos_x: id * 300, pos_y: 100, user_pos_x: null, user_pos_y: null, card_w: null, card_h: null,
    editor_w: null, editor_h: null, search_card_count: 0, created_at: '2024-05-01 09:00:00', updated_at: null,
    ...fields,
  }
}

export type BoardFixture = TaskBoardViewProps & { ref: RefObject<BoardHandle | null> }

export function boardProps(items: ItemObject[], deps: TaskBoardViewProps['deps'] = []): BoardFixture {
  return {
    items, deps, projectId: 1, itemsLoaded: true, color: null,
    crossLinks: [], externalItems: [], crossPositions: [], folderColors: new Map(), focusItemId: null,
    ref: createRef<BoardHandle>(),
    controller: {
      onMoveItem: vi.fn(), onBulkMove: vi.fn(), onPatchItem: vi.fn(async () => null), onSaveDraft: vi.fn(async () => null),
      onResizeItem: vi.fn(), onSetFolderCardSize: vi.fn(), onDateBlur: vi.fn(), onCreateItem: vi.fn(async () => null),
      onDeleteItem: vi.fn(async () => true), onDeleteItems: vi.fn(async () => true), onDiscardItem: vi.fn(), onAddDep: vi.fn(async () => true),
      onRemoveDep: vi.fn(), onRequestCrossLink: vi.fn(), onAddCrossLink: vi.fn(), onRemoveCrossLink: vi.fn(),
      onMoveExternalItem: vi.fn(), onOpenExternalItem: vi.fn(), onRequestMemoLink: vi.fn(),
      onMoveToProject: vi.fn(), onDragHoverProject: vi.fn(), onConfirm: vi.fn(async () => true),
      onFocusConsumed: vi.fn(), onActiveEditorChange: vi.fn(), onSearchCardsSaved: vi.fn(),
    },
  }
}
