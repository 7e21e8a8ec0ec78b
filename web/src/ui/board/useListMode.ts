/// The board's list mode: which card fills the middle (or the empty-list state), entering, switching
/// and leaving, the neighbour that takes over when the shown card goes, the sort and the list width.
import { useLayoutEffect, useRef, useState, type RefObject } from 'react'
import type { ItemObject } from '../../data/api'
import { FS_GAP, FS_TOP_FALLBACK } from './boardConstants'
import type { Viewport } from './boardGeometry'
import { viewportOf } from './boardViewport'
import { clampFileListWidth, FILE_LIST_WIDTH_DEFAULT, readStoredFileListWidth, saveFileListWidth } from './fileListWidth'
import { readListSort, saveListSort, type ListSort } from './listOrder'

interface ListModeDeps {
  /// The list order as last drawn.
  order: () => readonly ItemObject[]
  front: () => number | null
  openEditors: () => readonly number[]
  openEditor(id: number, known?: ItemObject): boolean
  /// Closes the editor the way its own close button does (saving first).
  closeEditor(id: number): void
  scrollRef: RefObject<HTMLDivElement | null>
  wrapRef: RefObject<HTMLDivElement | null>
  topBarRef: RefObject<HTMLDivElement | null>
}

export function useListMode(deps: ListModeDeps) {
  const [shownId, setShownId] = useState<number | null>(null)
  const [empty, setEmpty] = useState(false)
  const [sort, setSort] = useState<ListSort>(readListSort)
  const [preferredWidth, setPreferredWidth] = useState(() => readStoredFileListWidth() ?? FILE_LIST_WIDTH_DEFAULT)
  const [view, setView] = useState<Viewport>(() => viewportOf(null))
  const [topLine, setTopLine] = useState(FS_TOP_FALLBACK + FS_GAP)
  // Read synchronously by the editors' open and close callbacks between renders.
  const shown = useRef<number | null>(null)
  const neighbour = useRef<number | null>(null)
  const emptyWithoutNeighbour = useRef(false)
  const latest = useRef(deps)
  latest.current = deps
  const active = shownId !== null || empty

  const showCard = (id: number | null) => {
    shown.current = id
    setShownId(id)
    setEmpty(id === null)
  }
  const leave = () => {
    shown.current = null
    neighbour.current = null
    setShownId(null)
    setEmpty(false)
  }

  const show = (id: number, known?: ItemObject) => {
    const previous = shown.current
    shown.current = id
    if (previous !== null && previous !== id) latest.current.closeEditor(previous)
    if (latest.current.openEditor(id, known)) showCard(id)
    else showCard(previous === id ? id : null)
  }

  const enter = () => {
    const { front, order, openEditors, closeEditor, openEditor } = latest.current
    const frontId = front()
    if (frontId === null || !order().some((item) => item.id === frontId)) {
      showCard(null)
      return
    }
    for (const id of openEditors()) if (id !== frontId) closeEditor(id)
    shown.current = frontId
    openEditor(frontId)
    showCard(frontId)
  }

  /// The card after the shown one in the list order, else the one before; null when it is alone.
  const neighbourOf = (id: number): number | null => {
    const order = latest.current.order()
    const index = order.findIndex((item) => item.id === id)
    if (index < 0) return null
    return order[index + 1]?.id ?? order[index - 1]?.id ?? null
  }

  // Measured while list mode is on: the scroll box's visible area and the top bar's bottom.
  useLayoutEffect(() => {
    if (!active) return
    const scroll = latest.current.scrollRef.current
    const measure = () => {
      setView(viewportOf(latest.current.scrollRef.current))
      const bar = latest.current.topBarRef.current?.getBoundingClientRect()
      const wrap = latest.current.wrapRef.current?.getBoundingClientRect()
      setTopLine((bar && wrap && bar.height > 0 ? bar.bottom - wrap.top : FS_TOP_FALLBACK) + FS_GAP)
    }
    measure()
    if (!scroll || typeof ResizeObserver === 'undefined') return
    const observer = new ResizeObserver(measure)
    observer.observe(scroll)
    return () => observer.disconnect()
  }, [active])

  return {
    active,
    shownId,
    empty,
    sort,
    view,
    topLine,
    preferredWidth,
    enter,
    show,
    leave,
    setSort(next: ListSort) {
      saveListSort(next)
      setSort(next)
    },
    /// Told of every editor opened: another card ends list mode.
    editorOpened(id: number) {
      if (shown.current !== null && shown.current !== id) leave()
      else if (shown.current === null && empty) leave()
    },
    /// Told of every editor closed: the shown card's place goes to its remembered neighbour.
    editorClosed(id: number) {
      if (id !== shown.current) return
      const next = neighbour.current
      neighbour.current = null
      const toEmpty = emptyWithoutNeighbour.current
      emptyWithoutNeighbour.current = false
      if (next !== null && latest.current.openEditor(next)) {
        shown.current = next
        showCard(next)
      } else if (toEmpty) showCard(null)
      else leave()
    },
    /// Before the shown card is deleted from its editor (call with the outcome).
    deleted(id: number, neighbourBefore: number | null) {
      if (id === shown.current) neighbour.current = neighbourBefore
    },
    neighbourOf,
    /// The shown card's row was dragged to another folder: its neighbour takes over, else the list stays empty.
    movedAway(id: number) {
      if (id !== shown.current) return
      neighbour.current = neighbourOf(id)
      emptyWithoutNeighbour.current = true
      latest.current.closeEditor(id)
    },
    /// The list's width preference (the shown width also depends on the room).
    setWidth(width: number, store: boolean) {
      const preferred = clampFileListWidth(width)
      setPreferredWidth(preferred)
      if (store) saveFileListWidth(preferred)
    },
  }
}

export type ListMode = ReturnType<typeof useListMode>
