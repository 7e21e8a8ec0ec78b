/// What the board gets from its host: the folder's cards and the callbacks that change them.
import type { DepObject, ExternalItem, ItemInput, ItemObject, PositionEntry } from '../../data/api'
import type { Point } from './boardGeometry'

type Anchor = Point
type SizePatch = { card_w: number | null; card_h: number | null }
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
  onMoveItem(id: number, x: number, y: number): unknown
  onBulkMove(positions: PositionEntry[], asUser: boolean): unknown
  onPatchItem(id: number, patch: ItemInput): Promise<ItemObject | null>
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
  focusItemId: number | null
  onFocusConsumed(): void
  onRegisterCreate(create: ((kind: 'memo' | 'todo') => void) | null): void
  onRegisterOpenItem(open: ((itemId: number) => boolean) | null): void
  onRegisterClipboardTodo(start: ((text: string) => void) | null): void
  onActiveEditorChange(editor: { itemId: number; fullscreen: boolean } | null): void
  /// A memo's search cards were saved or deleted: the host reloads the folder's items.
  onSearchCardsSaved(): void
}

