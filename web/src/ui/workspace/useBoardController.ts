/// The board's controller as the workspace gives it: the data requests of `createBoardRequests` and
/// the requests that open the workspace's own dialogs, cards and history.
import { useMemo, useRef } from 'react'
import type { BoardController } from '../board/boardController'
import type { Point } from '../board/boardGeometry'
import { createBoardRequests, type BoardRequestDeps } from './boardRequests'

/// A link dialog the board asked for: a card of another folder shown at a point, or a memo.
export type LinkRequest = { kind: 'cross'; from: number; x: number; y: number } | { kind: 'memo'; from: number }

interface BoardControllerDeps extends BoardRequestDeps {
  requestLink(request: LinkRequest): void
  openCard(folderId: number, itemId: number): void
  focusConsumed(): void
  /// The board's front editor changed; null once none is open or the board is gone.
  activeEditorChanged(editor: { itemId: number; fullscreen: boolean } | null): void
  dragHover(folderId: number | null): void
}

/// One controller per workspace; it always calls the latest functions it was given.
export function useBoardController(deps: BoardControllerDeps) {
  const latest = useRef(deps)
  latest.current = deps
  return useMemo(() => {
    const now = () => latest.current
    const requests = createBoardRequests({
      folder: () => now().folder(),
      board: () => now().board(),
      setBoard: (change) => now().setBoard(change),
      reloadBoard: () => now().reloadBoard(),
      reloadFolders: () => now().reloadFolders(),
      showError: (error) => now().showError(error),
      confirm: (...args) => now().confirm(...args),
      history: deps.history,
      clearCardDragHover: () => now().clearCardDragHover(),
    })
    const controller = {
      ...requests,
      onRequestCrossLink: (from: number, point: Point) => now().requestLink({ kind: 'cross', from, x: point.x, y: point.y }),
      onRequestMemoLink: (from: number) => now().requestLink({ kind: 'memo', from }),
      onOpenExternalItem: (folderId: number, itemId: number) => now().openCard(folderId, itemId),
      onConfirm: (message: string, kind: 'apply' | 'delete') => now().confirm(message, kind),
      onFocusConsumed: () => now().focusConsumed(),
      onActiveEditorChange: (editor: { itemId: number; fullscreen: boolean } | null) => now().activeEditorChanged(editor),
      onDragHoverProject: (folderId: number | null) => now().dragHover(folderId),
    } satisfies BoardController
    return controller
    // The history object lives as long as the workspace.
  }, [deps.history])
}
