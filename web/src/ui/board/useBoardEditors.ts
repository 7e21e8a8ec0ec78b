/// The card editors open over the board: their frames, which one is in front, which card is fresh
/// (discarded when closed empty), and the callbacks each editor gets.
import { useLayoutEffect, useRef, useState, type RefObject } from 'react'
import type { ItemObject } from '../../data/api'
import { EXP_H, EXP_W } from './boardConstants'
import { clampEditorFrame, clampToCanvas, editorSize, type Point, type Rect } from './boardGeometry'
import { besideCard } from './boardLinks'
import { viewportOf } from './boardViewport'
import type { CardPlacement } from './useCardPlacement'
import type { BoardController, TaskBoardViewProps } from './boardController'

export interface EditorEntry {
  id: number
  frame: Rect & { moved: boolean }
}

interface BoardEditorsDeps {
  props: TaskBoardViewProps
  placement: CardPlacement
  scrollRef: RefObject<HTMLDivElement | null>
  zoom: number
  /// Told of every editor opened, before it shows.
  onOpen(id: number): void
  /// Told of every editor closed, after its frame went.
  onClosed(id: number): void
  /// Every change of a body as typed.
  onLiveContent(id: number, content: string): void
  /// Escape in the editor that fills list mode.
  onExitFullscreen(): void
  onManualSearch(id: number, cursor: number): void
  /// Where a card goes that has no better place.
  newCardPosition(): Point
}

export function useBoardEditors(deps: BoardEditorsDeps) {
  const { props, placement, scrollRef, zoom, onOpen } = deps
  const [editors, setEditors] = useState<EditorEntry[]>([])
  const [fresh, setFresh] = useState<ReadonlySet<number>>(new Set())
  const closers = useRef(new Map<number, () => void>())
  const committers = useRef(new Map<number, () => Promise<unknown>>())
  // Cards deleted from their own editor: the closing editor must not save the moved frame for them.
  const deletedInEditor = useRef(new Set<number>())
  const { rectOf } = placement

  const open = (id: number, known?: ItemObject): boolean => {
    const item = known ?? props.items.find((candidate) => candidate.id === id)
    if (!item) return false
    onOpen(id)
    const rect = rectOf(id, item)
    const size = editorSize(item)
    const view = viewportOf(scrollRef.current)
    setEditors((list) => {
      const already = list.find((entry) => entry.id === id)
      if (already) return [...list.filter((entry) => entry.id !== id), already]
      const corner = clampEditorFrame(rect, size, view, zoom)
      return [...list, { id, frame: { ...corner, ...size, moved: false } }]
    })
    return true
  }

  const unmarkFresh = (id: number) =>
    setFresh((set) => {
      if (!set.has(id)) return set
      const next = new Set(set)
      next.delete(id)
      return next
    })

  const close = (id: number, discard: boolean) => {
    unmarkFresh(id)
    const entry = editors.find((candidate) => candidate.id === id)
    setEditors((list) => list.filter((candidate) => candidate.id !== id))
    if (discard) {
      props.controller.onDiscardItem(id)
    } else {
      const deleted = deletedInEditor.current.delete(id)
      if (entry?.frame.moved && !deleted) {
        const rect = rectOf(id)
        const corner = clampToCanvas({ x: Math.round(entry.frame.x), y: Math.round(entry.frame.y) }, rect)
        placement.movePositions([[id, corner]])
        props.controller.onMoveItem(id, corner.x, corner.y)
      }
      placement.touch(id)
    }
    deps.onClosed(id)
  }

  /// Closes the editor the way its own close does: saving first.
  const closeEditor = (id: number) => {
    const closer = closers.current.get(id)
    if (closer) closer()
    else close(id, false)
  }

  const closeAll = () => {
    for (const entry of editors) closeEditor(entry.id)
  }

  // Open frames follow a zoom change so that they stay inside the visible area.
  const lastZoom = useRef(zoom)
  useLayoutEffect(() => {
    if (lastZoom.current === zoom) return
    lastZoom.current = zoom
    const view = viewportOf(scrollRef.current)
    setEditors((list) => list.map((entry) => ({ ...entry, frame: { ...entry.frame, ...clampEditorFrame(entry.frame, entry.frame, view, zoom) } })))
  }, [zoom, scrollRef])

  const hostProps = {
    onPatchItem: props.controller.onPatchItem,
    onSaveDraft: props.controller.onSaveDraft,
    onDateBlur: props.controller.onDateBlur,
    onDeleteItem: async (item: ItemObject, anchor: Parameters<BoardController['onDeleteItem']>[1]) => {
      const deleted = await props.controller.onDeleteItem(item, anchor)
      if (deleted) deletedInEditor.current.add(item.id)
      return deleted
    },
    onFrameMove: (id: number, x: number, y: number) =>
      setEditors((list) => list.map((entry) => (entry.id === id ? { ...entry, frame: { ...entry.frame, x, y, moved: true } } : entry))),
    onFrameResize: (id: number, w: number, h: number) =>
      setEditors((list) => list.map((entry) => (entry.id === id ? { ...entry, frame: { ...entry.frame, w, h } } : entry))),
    onResizeEnd: (id: number) => {
      const entry = editors.find((candidate) => candidate.id === id)
      if (!entry) return
      props.controller.onResizeItem(id, { editor_w: entry.frame.w === EXP_W ? null : entry.frame.w, editor_h: entry.frame.h === EXP_H ? null : entry.frame.h })
    },
    onClose: close,
    // The infographic memo of a note goes right of it, linked from it.
    onCreateImageMemo: (sourceId: number, title: string, markdown: string) => {
      const source = placement.layout.get(sourceId)?.rect
      return props.controller.onCreateItem('memo', title, source ? besideCard(source) : deps.newCardPosition(), markdown)
    },
    onLinkImageMemo: (sourceId: number, memoId: number) => props.controller.onAddDep(sourceId, memoId),
    registerClose: (id: number, closer: () => void) => closers.current.set(id, closer),
    unregisterClose: (id: number) => closers.current.delete(id),
    registerCommit: (id: number, commit: () => Promise<unknown>) => committers.current.set(id, commit),
    unregisterCommit: (id: number) => committers.current.delete(id),
    onExitFullscreen: () => deps.onExitFullscreen(),
    onLiveContent: (id: number, content: string) => deps.onLiveContent(id, content),
    onManualSearch: (id: number, cursor: number) => deps.onManualSearch(id, cursor),
  }

  return {
    editors,
    fresh,
    front: editors.at(-1)?.id ?? null,
    ids: editors.map((entry) => entry.id),
    open,
    closeEditor,
    closeAll,
    /// Saves every open editor's waiting edits at once; fails with the first failure.
    commitPendingEdits: () => Promise.all([...committers.current.values()].map((commit) => commit())),
    markFresh: (id: number) => setFresh((set) => new Set(set).add(id)),
    unmarkFresh,
    forget: (id: number) => setEditors((list) => list.filter((entry) => entry.id !== id)),
    hostProps,
  }
}
