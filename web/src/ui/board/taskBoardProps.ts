/// What the board gets from its host: the folder's cards and the callbacks that change them.
import type { DepObject, ItemInput, ItemObject, PositionEntry } from '../../data/api'
import type { Point } from './boardGeometry'

type Anchor = Point
type SizePatch = { card_w: number | null; card_h: number | null }
export interface TaskBoardViewProps {
  items: ItemObject[]
  deps: DepObject[]
  projectId: number
  itemsLoaded: boolean
  color: string | null
  onMoveItem(id: number, x: number, y: number): unknown
  onBulkMove(positions: PositionEntry[], asUser: boolean): unknown
  onPatchItem(id: number, patch: ItemInput): Promise<ItemObject | null>
  onResizeItem(id: number, patch: ItemInput): unknown
  onSetFolderCardSize(size: SizePatch): unknown
  onDateBlur(item: ItemObject, field: 'due_date', value: string): unknown
  onCreateItem(kind: 'memo' | 'todo', title: string, position?: Point, content?: string): Promise<ItemObject | null>
  onDeleteItem(item: ItemObject, anchor?: Anchor): Promise<boolean>
  /// Draws a dependency edge from source to target; false when it could not be stored.
  onLinkItems(sourceId: number, targetId: number): Promise<boolean>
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

