/// What the board gets from its host: the folder's cards, one controller that changes them, and the
/// handle through which the host reaches the board.
import type { Ref } from 'react'
import type { DepObject, ExternalItem, ItemBase, ItemInput, ItemObject, PositionEntry } from '../../data/api'
import type { Draft, DraftStored } from '../../data/draftSaver'
import type { Point } from './boardGeometry'

type Anchor = Point
type SizePatch = { card_w: number | null; card_h: number | null }

/// The host's side of the board: every change the board asks for, as the host applies it.
export interface BoardController {
  onMoveItem(id: number, x: number, y: number): unknown
  onBulkMove(positions: PositionEntry[], asUser: boolean): unknown
  onPatchItem(id: number, patch: ItemInput): Promise<ItemObject | null>
  /// An editor's title and content, stored against the copy it started from.
  onSaveDraft(id: number, draft: Draft, base: ItemBase): Promise<DraftStored>
  onResizeItem(id: number, patch: ItemInput): unknown
  onSetFolderCardSize(size: SizePatch): unknown
  onDateBlur(item: ItemObject, field: 'due_date', value: string): unknown
  onCreateItem(kind: 'memo' | 'todo', title: string, position?: Point, content?: string): Promise<ItemObject | null>
  onDeleteItem(item: ItemObject, anchor?: Anchor): Promise<boolean>
  /// Stores a dependency edge from `from` to `to`; false when it could not be stored.
  onAddDep(from: number, to: number): Promise<boolean>
  onRemoveDep(from: number, to: number): unknown
  /// The user wants a card of another folder linked from `from`, shown here at `point`.
  onRequestCrossLink(from: number, point: Point): void
  onAddCrossLink(from: number, to: number): unknown
  onRemoveCrossLink(from: number, to: number): unknown
  onMoveExternalItem(id: number, x: number, y: number): unknown
  onOpenExternalItem(folderId: number, itemId: number): void
  /// The user wants a memo linked to this todo.
  onRequestMemoLink(todoId: number): void
  onDeleteItems(items: ItemObject[]): Promise<boolean>
  onDiscardItem(id: number): unknown
  onMoveToProject(ids: number[], folderId: number): unknown
  onDragHoverProject(folderId: number | null): void
  onConfirm(message: string, kind: 'apply' | 'delete'): Promise<boolean>
  onFocusConsumed(): void
  onActiveEditorChange(editor: { itemId: number; fullscreen: boolean } | null): void
  /// A memo's search cards were saved or deleted: the host reloads the folder's items.
  onSearchCardsSaved(): void
}

/// What the host calls on a mounted board; the ref holds null once the board is gone.
export interface BoardHandle {
  createCard(kind: 'memo' | 'todo'): void
  /// True when the card is on the board and now shown.
  openItem(itemId: number): boolean
  /// Starts a todo-generation preview from the text.
  clipboardTodo(text: string): void
}

export interface TaskBoardViewProps {
  items: ItemObject[]
  deps: DepObject[]
  projectId: number
  itemsLoaded: boolean
  color: string | null
  /// Cross links touching the folder, the other folders' cards they reach and where those sit here.
  crossLinks: DepObject[]
  externalItems: ExternalItem[]
  crossPositions: { item_id: number; pos_x: number; pos_y: number }[]
  /// Folder id to its palette colour.
  folderColors: ReadonlyMap<number, string>
  focusItemId: number | null
  controller: BoardController
  ref?: Ref<BoardHandle>
}
