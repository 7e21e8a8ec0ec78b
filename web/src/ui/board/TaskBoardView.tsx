/// The free-placement board of one folder: its cards on a zoomable canvas, the floating editors,
/// the top bar, hidden cards, the minimap and text files dropped in. The host owns the data; the
/// board keeps only view state (overrides while the host catches up, editors, selection, zoom).
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react'
import type { DepObject, ItemInput, ItemObject, PositionEntry } from '../../data/api'
import { allChecked, itemDisplayLabel, parseChecklist, serializeChecklist, toggleChecklistItem } from '../../data/checklist'
import { toggleMemoTask } from '../../data/memoTasks'
import { FOLDER_NAME_COLORS } from '../folderColors'
import { readLastView, writeLastView } from '../lastViews'
import { cardComparator, arrangeInView, type SortDirection, type SortKey } from './boardArrange'
import { CANVAS_H, CANVAS_W, EXP_H, EXP_W, HIDE_TOAST_MS } from './boardConstants'
import { BoardCard } from './BoardCard'
import { BoardEditorHost } from './BoardEditorHost'
import { cardSizePatch, clampEditorFrame, clampToCanvas, editorSize, newCardPosition, storedCardPosition, storedCardSize,
  type Point, type Rect, type Size, type Viewport } from './boardGeometry'
import { descendantIds } from './boardGraph'
import { BoardMinimap } from './BoardMinimap'
import { BoardTopBar } from './BoardTopBar'
import { BoardZoomControls } from './BoardZoomControls'
import { forwardingHandlers, type CardHandlers } from './cardHandlers'
import { DragGhost } from './DragGhost'
import { HiddenCardsPanel } from './HiddenCardsPanel'
import { useBoardNotice } from './useBoardNotice'
import { useCardPointer, type PointerBoard } from './useCardPointer'
import { useBoardZoom } from './useBoardZoom'
import { useNoteDrop } from './useNoteDrop'
import { useSpacePan } from './useSpacePan'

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
}

interface EditorEntry {
  id: number
  frame: Rect & { moved: boolean }
}

interface CardLayout {
  item: ItemObject
  rect: Rect
  accent: string
}

const viewportOf = (scroll: HTMLDivElement | null): Viewport =>
  scroll
    ? { scrollLeft: scroll.scrollLeft, scrollTop: scroll.scrollTop, clientWidth: scroll.clientWidth, clientHeight: scroll.clientHeight }
    : { scrollLeft: 0, scrollTop: 0, clientWidth: 0, clientHeight: 0 }

const withEntries = <K, V>(map: ReadonlyMap<K, V>, entries: Iterable<[K, V]>) => {
  const next = new Map(map)
  for (const [key, value] of entries) next.set(key, value)
  return next
}

export function TaskBoardView(props: TaskBoardViewProps) {
  const { items, deps, projectId, itemsLoaded } = props
  const wrapRef = useRef<HTMLDivElement>(null)
  const scrollRef = useRef<HTMLDivElement>(null)
  const canvasRef = useRef<HTMLDivElement>(null)
  const topBarRef = useRef<HTMLDivElement>(null)
  const [positions, setPositions] = useState<ReadonlyMap<number, Point>>(new Map())
  const [sizes, setSizes] = useState<ReadonlyMap<number, Size>>(new Map())
  const [editors, setEditors] = useState<EditorEntry[]>([])
  const [touchOrder, setTouchOrder] = useState<number[]>([])
  const [fresh, setFresh] = useState<ReadonlySet<number>>(new Set())
  const [selection, setSelection] = useState<ReadonlySet<number>>(new Set())
  const [menuId, setMenuId] = useState<number | null>(null)
  const [hiddenOpen, setHiddenOpen] = useState(false)
  const [hiddenSelected, setHiddenSelected] = useState<number | null>(null)
  const [sortState, setSortState] = useState<{ key: SortKey | 'user' | null; date: SortDirection | null; title: SortDirection | null }>({
    key: null,
    date: null,
    title: null,
  })
  const [scrollTick, setScrollTick] = useState(0)
  const [minimapDragging, setMinimapDragging] = useState(false)
  const notice = useBoardNotice()
  const hideToast = useBoardNotice(HIDE_TOAST_MS)
  const closers = useRef(new Map<number, () => void>())
  // Cards deleted from their own editor: the closing editor must not save the moved frame for them.
  const deletedInEditor = useRef(new Set<number>())
  const committers = useRef(new Map<number, () => Promise<unknown>>())

  const latestProps = useRef(props)
  latestProps.current = props

  const pan = useSpacePan(scrollRef, () => true)
  const { zoom, setZoom } = useBoardZoom(scrollRef, wrapRef, () => false)

  const visible = useMemo(() => items.filter((item) => !item.hidden), [items])
  const hiddenItems = useMemo(() => items.filter((item) => item.hidden), [items])
  const layout = useMemo(() => {
    const map = new Map<number, CardLayout>()
    visible.forEach((item, index) => {
      const size = sizes.get(item.id) ?? storedCardSize(item)
      const corner = positions.get(item.id) ?? storedCardPosition(item, index)
      map.set(item.id, { item, rect: { ...corner, ...size }, accent: FOLDER_NAME_COLORS[index % FOLDER_NAME_COLORS.length] })
    })
    return map
  }, [visible, positions, sizes])
  const zOf = useMemo(() => new Map(touchOrder.map((id, index) => [id, index + 1])), [touchOrder])
  const boardAccent = props.color ?? 'var(--accent-blue)'

  const touch = useCallback((id: number) => setTouchOrder((order) => [...order.filter((other) => other !== id), id]), [])

  const rectOf = (id: number, item?: ItemObject): Rect => {
    const known = layout.get(id)
    if (known) return known.rect
    const found = item ?? items.find((candidate) => candidate.id === id)
    const size = found ? storedCardSize(found) : { w: 0, h: 0 }
    const corner = found && found.pos_x !== null && found.pos_y !== null ? { x: found.pos_x, y: found.pos_y } : { x: 0, y: 0 }
    return { ...corner, ...size }
  }

  const openEditor = (id: number, known?: ItemObject): boolean => {
    const item = known ?? items.find((candidate) => candidate.id === id)
    if (!item) return false
    if (hiddenSelected === id) setHiddenSelected(null)
    const rect = rectOf(id, item)
    const size = editorSize(item)
    const view = viewportOf(scrollRef.current)
    setEditors((list) => {
      const open = list.find((entry) => entry.id === id)
      if (open) return [...list.filter((entry) => entry.id !== id), open]
      const corner = clampEditorFrame(rect, size, view, zoom)
      return [...list, { id, frame: { ...corner, ...size, moved: false } }]
    })
    return true
  }

  const closeEditor = (id: number, discard: boolean) => {
    setFresh((set) => {
      const next = new Set(set)
      next.delete(id)
      return next
    })
    const entry = editors.find((candidate) => candidate.id === id)
    setEditors((list) => list.filter((candidate) => candidate.id !== id))
    if (discard) {
      props.onDiscardItem(id)
      return
    }
    const deleted = deletedInEditor.current.delete(id)
    if (entry?.frame.moved && !deleted) {
      const rect = rectOf(id)
      const corner = clampToCanvas({ x: Math.round(entry.frame.x), y: Math.round(entry.frame.y) }, rect)
      setPositions((map) => withEntries(map, [[id, corner]]))
      props.onMoveItem(id, corner.x, corner.y)
    }
    touch(id)
  }

  const closeAllEditors = () => {
    for (const entry of editors) {
      const close = closers.current.get(entry.id)
      if (close) close()
      else closeEditor(entry.id, false)
    }
  }

  const scrollToCard = (rect: Rect) => {
    const scroll = scrollRef.current
    if (!scroll) return
    scroll.scrollLeft = Math.max(0, (rect.x + rect.w / 2) * zoom - scroll.clientWidth / 2)
    scroll.scrollTop = Math.max(0, (rect.y + rect.h / 2) * zoom - scroll.clientHeight / 2)
  }

  const createCard = async (kind: 'memo' | 'todo') => {
    const item = await latestProps.current.onCreateItem(kind, '', newCardPosition(viewportOf(scrollRef.current), zoom))
    if (!item) return
    setFresh((set) => new Set(set).add(item.id))
    latest.current.openEditor(item.id, item)
  }

  const openItem = (itemId: number): boolean => {
    const entry = layout.get(itemId)
    if (!entry) return false
    setHiddenOpen(false)
    scrollToCard(entry.rect)
    return openEditor(itemId)
  }

  // Hides or restores the card and every card below it along the dependency edges.
  const setHiddenWithDescendants = async (item: ItemObject, hidden: boolean): Promise<number> => {
    const patchItem = latestProps.current.onPatchItem
    await patchItem(item.id, { hidden })
    let changed = 0
    for (const id of descendantIds(item.id, deps)) {
      const other = items.find((candidate) => candidate.id === id)
      if (!other || other.hidden === hidden) continue
      await patchItem(id, { hidden })
      changed += 1
    }
    return changed
  }

  const applySizeToAll = async (item: ItemObject) => {
    const { w, h } = rectOf(item.id)
    if (!(await props.onConfirm(`모든 카드 크기를 ${w}×${h}(으)로 일괄 적용할까요?`, 'apply'))) return
    const patch = cardSizePatch({ w, h })
    setSizes((map) => withEntries(map, visible.map((card) => [card.id, { w, h }])))
    for (const card of visible) if (card.id !== item.id) props.onResizeItem(card.id, patch)
    props.onSetFolderCardSize(patch)
  }

  const arrange = (key: SortKey) => {
    const direction: SortDirection = sortState[key] === 1 ? -1 : 1
    setSortState((state) => ({ ...state, key, [key]: direction }))
    const compare = cardComparator(key, direction)
    const sorted = [...visible].sort(compare).map((item) => ({ id: item.id, ...sizeOnly(rectOf(item.id)) }))
    const wrap = wrapRef.current
    const bar = topBarRef.current
    const barBottom = wrap && bar ? bar.getBoundingClientRect().bottom - wrap.getBoundingClientRect().top : 0
    const placed = arrangeInView(sorted, viewportOf(scrollRef.current), zoom, barBottom)
    setPositions((map) => withEntries(map, [...placed].map(([id, rect]) => [id, { x: rect.x, y: rect.y }])))
    const resized = sorted.filter((card) => {
      const rect = placed.get(card.id)!
      return rect.w !== card.w || rect.h !== card.h
    })
    setSizes((map) => withEntries(map, resized.map((card) => [card.id, sizeOnly(placed.get(card.id)!)])))
    props.onBulkMove([...placed].map(([id, rect]) => ({ item_id: id, pos_x: rect.x, pos_y: rect.y })), false)
    for (const card of resized) props.onResizeItem(card.id, cardSizePatch(sizeOnly(placed.get(card.id)!)))
  }

  const restoreUserPositions = () => {
    setSortState((state) => ({ ...state, key: 'user' }))
    const placed = visible.filter((item) => item.user_pos_x !== null && item.user_pos_y !== null)
    if (placed.length === 0) return
    const list = placed.map((item) => ({ item_id: item.id, pos_x: item.user_pos_x!, pos_y: item.user_pos_y! }))
    setPositions((map) => withEntries(map, list.map((p) => [p.item_id, { x: p.pos_x, y: p.pos_y }])))
    props.onBulkMove(list, false)
  }

  const toCanvas = (clientX: number, clientY: number): Point => {
    const box = canvasRef.current?.getBoundingClientRect()
    return box ? { x: (clientX - box.left) / zoom, y: (clientY - box.top) / zoom } : { x: 0, y: 0 }
  }

  const pointerBoard: PointerBoard = {
    zoom,
    panReady: pan.panReady,
    scrollBox: () => scrollRef.current?.getBoundingClientRect() ?? null,
    toCanvas,
    visibleIds: () => [...layout.keys()].filter((id) => !editors.some((entry) => entry.id === id)),
    rectOf: (id) => rectOf(id),
    selection,
    setSelection,
    movePositions: (moved) => setPositions((map) => withEntries(map, moved)),
    dropPositions: (ids) =>
      setPositions((map) => {
        const next = new Map(map)
        for (const id of ids) next.delete(id)
        return next
      }),
    setSize: (id, size) => setSizes((map) => withEntries(map, [[id, size]])),
    touch,
    openEditor: (id) => openEditor(id),
    closeAllEditors,
    onMoveItem: props.onMoveItem,
    onBulkMove: props.onBulkMove,
    onMoveToProject: props.onMoveToProject,
    onDragHoverProject: props.onDragHoverProject,
    onResizeItem: props.onResizeItem,
  }

  const cardActions: Omit<CardHandlers, keyof ReturnType<typeof useCardPointer>['cardPointer']> = {
    toggleChecklistItem(item, index) {
      if (item.kind !== 'todo') {
        const content = toggleMemoTask(item.content, index)
        if (content !== item.content) void props.onPatchItem(item.id, { content })
        return
      }
      const entries = parseChecklist(item.content)
      if (index < 0 || index >= entries.length) return
      const toggled = toggleChecklistItem(entries, index)
      const patch: ItemInput = { content: serializeChecklist(toggled) }
      if (allChecked(toggled) !== item.completed) patch.completed = allChecked(toggled)
      void props.onPatchItem(item.id, patch)
    },
    toggleFavorite: (item) => void props.onPatchItem(item.id, { favorite: !item.favorite }),
    cardMenuClick(id) {
      touch(id)
      setMenuId((open) => (open === id ? null : id))
    },
    menuCopy(item) {
      setMenuId(null)
      navigator.clipboard?.writeText(item.content).catch(() => undefined)
    },
    menuHide(item) {
      setMenuId(null)
      void setHiddenWithDescendants(item, true).then((count) =>
        hideToast.show(`'${itemDisplayLabel(item)}' 카드가 숨김 처리되었습니다${count > 0 ? ` (연결된 하위 카드 ${count}개 포함)` : ''}`),
      )
    },
    menuApplySize(item) {
      setMenuId(null)
      void applySizeToAll(item)
    },
    menuDelete(item, anchor) {
      setMenuId(null)
      void props.onDeleteItem(item, anchor).then((deleted) => {
        if (deleted) setEditors((list) => list.filter((entry) => entry.id !== item.id))
      })
    },
  }

  const latest = useRef({ pointerBoard, cardActions, openEditor, createCard, openItem })
  latest.current = { pointerBoard, cardActions, openEditor, createCard, openItem }
  const pointer = useCardPointer(() => latest.current.pointerBoard)
  const cardPointerRef = useRef(pointer.cardPointer)
  cardPointerRef.current = pointer.cardPointer
  const handlers = useMemo(
    () => forwardingHandlers(() => ({ ...cardPointerRef.current, ...latest.current.cardActions })),
    [],
  )

  const drop = useNoteDrop({
    toCanvas,
    create: (title, content, at) => latestProps.current.onCreateItem('memo', title, at, content),
    showNotice: notice.show,
  })

  // The host always calls the current functions; it gets null once the board is gone.
  useEffect(() => {
    props.onRegisterCreate((kind) => void latest.current.createCard(kind))
    props.onRegisterOpenItem((id) => latest.current.openItem(id))
    // FIXME: Todo generation from the clipboard is handed over once it is built.
    props.onRegisterClipboardTodo(null)
  })
  useEffect(
    () => () => {
      const host = latestProps.current
      host.onRegisterCreate(null)
      host.onRegisterOpenItem(null)
      host.onRegisterClipboardTodo(null)
      host.onActiveEditorChange(null)
    },
    [],
  )

  // The last view is restored once, when the folder's items first arrive.
  const restored = useRef(false)
  useEffect(() => {
    if (!itemsLoaded || restored.current) return
    restored.current = true
    if (props.focusItemId !== null) return
    const entry = readLastView(projectId)
    if (!entry) return
    const item = items.find((candidate) => candidate.id === entry.itemId)
    if (!item || item.hidden) {
      writeLastView(projectId, null)
      return
    }
    scrollToCard(rectOf(item.id))
    openEditor(item.id)
    // FIXME: The entry's full-screen flag reopens list mode once it is built.
  })

  const front = editors.at(-1)?.id ?? null
  useEffect(() => {
    if (!restored.current) return
    const entry = front === null ? null : { itemId: front, fullscreen: false }
    writeLastView(projectId, entry)
    latestProps.current.onActiveEditorChange(entry)
  }, [front, projectId])

  // A focus request waits until its card is among the items.
  useEffect(() => {
    const id = props.focusItemId
    if (id === null) return
    const item = items.find((candidate) => candidate.id === id)
    if (!item) return
    if (item.hidden) {
      setHiddenOpen(true)
      setHiddenSelected(id)
    } else {
      setHiddenOpen(false)
      scrollToCard(rectOf(id))
      openEditor(id)
    }
    props.onFocusConsumed()
  })

  // Open frames follow a zoom change so that they stay inside the visible area.
  const lastZoom = useRef(zoom)
  useLayoutEffect(() => {
    if (lastZoom.current === zoom) return
    lastZoom.current = zoom
    const view = viewportOf(scrollRef.current)
    setEditors((list) => list.map((entry) => ({ ...entry, frame: { ...entry.frame, ...clampEditorFrame(entry.frame, entry.frame, view, zoom) } })))
  }, [zoom])

  // One card menu at a time; a press anywhere else closes it.
  useEffect(() => {
    if (menuId === null) return
    const close = () => setMenuId(null)
    document.addEventListener('pointerdown', close)
    return () => document.removeEventListener('pointerdown', close)
  }, [menuId])

  const editorProps = {
    onPatchItem: props.onPatchItem,
    onDateBlur: props.onDateBlur,
    onDeleteItem: async (item: ItemObject, anchor: Anchor) => {
      const deleted = await props.onDeleteItem(item, anchor)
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
      props.onResizeItem(id, { editor_w: entry.frame.w === EXP_W ? null : entry.frame.w, editor_h: entry.frame.h === EXP_H ? null : entry.frame.h })
    },
    onBringToFront: (id: number) => latest.current.openEditor(id),
    onClose: closeEditor,
    registerClose: (id: number, close: () => void) => closers.current.set(id, close),
    unregisterClose: (id: number) => closers.current.delete(id),
    registerCommit: (id: number, commit: () => Promise<unknown>) => committers.current.set(id, commit),
    unregisterCommit: (id: number) => committers.current.delete(id),
    // FIXME: List mode takes these once it is built.
    onExitFullscreen: () => undefined,
    onLiveContent: () => undefined,
  }

  const editing = new Set(editors.map((entry) => entry.id))
  const selectedVisible = visible.filter((item) => selection.has(item.id) && !editing.has(item.id))
  const minimapShown = pan.panReady || pan.panning || minimapDragging
  const scrollClasses = ['board-scroll']
  if (pan.panReady) scrollClasses.push('pan-ready')
  if (pan.panning) scrollClasses.push('panning')

  return (
    <div
      className="board-wrap"
      ref={wrapRef}
      style={{ position: 'relative', flex: 1, minHeight: 0, ['--board-accent' as string]: boardAccent }}
      {...drop.zoneHandlers}
    >
      <BoardTopBar
        ref={topBarRef}
        hiddenCount={hiddenItems.length}
        hiddenOpen={hiddenOpen}
        onToggleHidden={() => setHiddenOpen((open) => !open)}
        onCreate={(kind) => void createCard(kind)}
        sortKey={sortState.key}
        nextDate={sortState.date === 1 ? -1 : 1}
        nextTitle={sortState.title === 1 ? -1 : 1}
        onArrange={arrange}
        onRestoreUser={restoreUserPositions}
        selectedCount={selectedVisible.length}
        onDeleteSelected={() =>
          void props.onDeleteItems(selectedVisible).then((deleted) => {
            if (deleted) setSelection(new Set())
          })
        }
      />
      {hiddenOpen && (
        <HiddenCardsPanel
          items={hiddenItems}
          selectedId={hiddenSelected}
          onSelect={setHiddenSelected}
          onRestore={(item) => void setHiddenWithDescendants(item, false)}
          onDelete={(item, anchor) =>
            props.onDeleteItem(item, anchor).then((deleted) => {
              if (deleted) setHiddenSelected(null)
            })
          }
          onOpen={(item) => openEditor(item.id)}
          onClose={() => {
            setHiddenOpen(false)
            setHiddenSelected(null)
          }}
        />
      )}
      <BoardZoomControls zoom={zoom} onZoom={(next) => setZoom(next)} />
      {minimapShown && (
        <BoardMinimap
          cards={[...layout.values()].filter((card) => !editing.has(card.item.id))}
          scrollRef={scrollRef}
          zoom={zoom}
          scrollTick={scrollTick}
          onDragChange={setMinimapDragging}
        />
      )}
      <div
        ref={scrollRef}
        className={scrollClasses.join(' ')}
        style={{ overflow: 'auto', position: 'relative', width: '100%', height: '100%' }}
        onScroll={() => minimapShown && setScrollTick((tick) => tick + 1)}
        onPointerDownCapture={pan.onPointerDownCapture}
        onPointerMove={pan.onPointerMove}
        onPointerUp={pan.onPointerUp}
        onPointerDown={(event) => {
          if (event.target === event.currentTarget || event.target === event.currentTarget.firstElementChild) pointer.clearBoard()
        }}
      >
        <div className="board-spacer" style={{ width: CANVAS_W * zoom, height: CANVAS_H * zoom, position: 'relative' }}>
          <div
            ref={canvasRef}
            className="board-canvas"
            style={{ position: 'absolute', left: 0, top: 0, width: CANVAS_W, height: CANVAS_H, transform: `scale(${zoom})`, transformOrigin: '0 0' }}
            {...pointer.canvasPointer}
          >
            {[...layout.values()].map(({ item, rect, accent }) =>
              editing.has(item.id) ? null : (
                <BoardCard
                  key={item.id}
                  item={item}
                  x={rect.x}
                  y={rect.y}
                  w={rect.w}
                  h={rect.h}
                  z={zOf.get(item.id)}
                  accent={accent}
                  dragging={pointer.dragView.ids.has(item.id) && pointer.dragView.ghost === null}
                  selected={selection.has(item.id)}
                  dropMove={pointer.dragView.ids.has(item.id) && pointer.dragView.ghost !== null}
                  snapTarget={false}
                  menuOpen={menuId === item.id}
                  handlers={handlers}
                />
              ),
            )}
            {editors.map((entry) => {
              const card = layout.get(entry.id)
              if (!card) return null
              return (
                <BoardEditorHost
                  key={entry.id}
                  item={card.item}
                  rect={entry.frame}
                  isFresh={fresh.has(entry.id)}
                  zoom={zoom}
                  accent={card.accent}
                  resizable
                  fullscreen={false}
                  {...editorProps}
                />
              )
            })}
            {pointer.bandRect && (
              <div
                className="board-marquee"
                style={{ position: 'absolute', pointerEvents: 'none', left: pointer.bandRect.x, top: pointer.bandRect.y, width: pointer.bandRect.w, height: pointer.bandRect.h }}
              />
            )}
          </div>
        </div>
      </div>
      {itemsLoaded && visible.length === 0 && (
        <div className="board-empty" style={{ pointerEvents: 'none' }}>
          <div>표시할 항목이 없습니다</div>
          <div className="board-empty-hint">위 버튼으로 할 일이나 메모를 추가하면 카드로 표시됩니다.</div>
        </div>
      )}
      {drop.overlay && (
        <div className="board-import-overlay" style={{ pointerEvents: 'none' }}>
          <div className="board-import-overlay-message">여기에 놓으면 메모로 추가됩니다</div>
          <div className="board-import-overlay-hint">.txt · .md 파일</div>
        </div>
      )}
      {notice.text && <div className="board-import-notice">{notice.text}</div>}
      {hideToast.text && <div className="board-hide-toast">{hideToast.text}</div>}
      {pointer.dragView.ghost && <DragGhost ghost={pointer.dragView.ghost} items={items} zoom={zoom} />}
    </div>
  )
}

const sizeOnly = (rect: Size): Size => ({ w: rect.w, h: rect.h })
