/// Todo cards generated from a text: from the link menu (placed at its point), from a memo editor's
/// "할일" button (beside the memo) and from the clipboard shortcut (at the new-card place). The
/// card is linked from its source memo once created; its editor does not open.
import type { ItemObject } from '../../data/api'
import { serializeChecklist } from '../../data/checklist'
import { useTodoGeneration } from '../aiPreview/useTodoGeneration'
import type { Point, Rect } from './boardGeometry'
import { besideCard } from './boardLinks'
import { overlayRoot } from './overlayRoot'
import type { TaskBoardViewProps } from './boardController'

interface TodoRequest {
  source: number | null
  point: Point | null
}

interface BoardTodoDeps {
  props(): TaskBoardViewProps
  /// The card's rectangle when it is on the board.
  cardRect(id: number): Rect | null
  newCardPosition(): Point
  markFresh(id: number): void
}

export function useBoardTodoGeneration(deps: BoardTodoDeps) {
  const generation = useTodoGeneration<TodoRequest>()

  const apply = async (title: string, items: string[], request: TodoRequest) => {
    const content = serializeChecklist(items.map((text) => ({ checked: false, text })))
    const sourceRect = request.source === null ? null : deps.cardRect(request.source)
    const position = request.point ?? (sourceRect ? besideCard(sourceRect) : deps.newCardPosition())
    const host = deps.props().controller
    const created: ItemObject | null = await host.onCreateItem('todo', title, position, content)
    if (!created) return
    deps.markFresh(created.id)
    if (request.source !== null) await host.onAddDep(request.source, created.id)
  }

  return {
    /// From a memo of the board: its text goes to the AI service at once.
    fromMemo: (text: string, source: number, point: Point | null) => generation.start(text, { source, point }, { showTitle: true }),
    /// From the clipboard: the text is shown for review and sent only on the user's go-ahead.
    fromClipboard: (text: string) => generation.start(text, { source: null, point: null }, { showTitle: true, review: true }),
    /// The preview dialog while a generation is open, over the board's overlay root (looked up only then:
    /// the board renders on every drag frame).
    modal: () => generation.open && generation.modal((title, items, request) => void apply(title, items, request), overlayRoot()),
  }
}
