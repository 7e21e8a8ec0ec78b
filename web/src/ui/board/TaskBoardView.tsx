/// The free-placement board of one folder: its cards on a zoomable canvas, the floating editors,
/// the top bar, hidden cards, the minimap and text files dropped in. The host owns the data; the
/// board keeps only view state (overrides while the host catches up, editors, selection, zoom).
import { useCallback, useEffect, useMemo, useRef, useState } from 'react'
import { createPortal } from 'react-dom'
import type { ItemInput, ItemObject } from '../../data/api'
import { allChecked, itemDisplayLabel, parseChecklist, serializeChecklist, toggleChecklistItem } from '../../data/checklist'
import { toggleMemoTask } from '../../data/memoTasks'
import { VoiceMemoModal } from '../../voice/VoiceMemoModal'
import { readLastView, writeLastView } from '../lastViews'
import { CANVAS_H, CANVAS_W, EXP_H, EXP_W, HIDE_TOAST_MS, SEARCH_GAP, SHOW_STACK_VIEW } from './boardConstants'
import { TaskCardStackView } from './TaskCardStackView'
import { FOLDER_NAME_COLORS } from '../folderColors'
import { LiveSearchPanel } from '../liveSearch/LiveSearchPanel'
import { useSharedNoteLookup } from '../share/useShareState'
import { BoardListLayer, onCanvasStyle } from './BoardListLayer'
import { listLayout, listSide, toCanvasFrame } from './listLayout'
import { listOrder, type FrozenOrder } from './listOrder'
import { useBoardSearchPanel } from './useBoardSearchPanel'
import { useListMode, type ListMode } from './useListMode'
import { FolderSummaryModal } from '../aiPreview/FolderSummaryModal'
import { BoardCard } from './BoardCard'
import { BoardCardOutline } from './BoardCardOutline'
import { BoardEditorHost } from './BoardEditorHost'
import { newCardPosition, type Point, type Rect } from './boardGeometry'
import { hideLinkedCards } from '../../data/boardGraph'
import { ArrowMarkers, BoardArrows } from './BoardArrows'
import { ARROW_GAP, cardAtLinkPoint, edgePath, inPort, linkedMemos, outPort } from './boardLinks'
import { ExternalCard } from './ExternalCard'
import { LinkMenu } from './LinkMenu'
import { useBoardLinks } from './useBoardLinks'
import { useBoardTodoGeneration } from './useBoardTodoGeneration'
import { useLinkDrag, type LinkMenuState } from './useLinkDrag'
import { BoardMinimap } from './BoardMinimap'
import { BoardTopBar } from './BoardTopBar'
import { viewportOf } from './boardViewport'
import { BoardZoomControls } from './BoardZoomControls'
import { forwardingHandlers, type CardHandlers } from './cardHandlers'
import { DragGhost } from './DragGhost'
import { HiddenCardsPanel } from './HiddenCardsPanel'
import { overlayRoot } from './overlayRoot'
import { useBoardArrange } from './useBoardArrange'
import { useBoardEditors } from './useBoardEditors'
import { useBoardNotice } from './useBoardNotice'
import { useBoardPointer } from './useBoardPointer'
import { useBoardZoom } from './useBoardZoom'
import { useCardPlacement } from './useCardPlacement'
import { mergeInOrder, placedOutside, useCardsInArea } from './useCardsInArea'
import type { useCardPointer } from './useCardPointer'
import { useDrawnArea } from './useDrawnArea'
import { useNoteDrop } from './useNoteDrop'
import { useSpacePan } from './useSpacePan'
import { useVoiceMemoCard } from './useVoiceMemoCard'
import type { TaskBoardViewProps } from './taskBoardProps'

export type { TaskBoardViewProps }

const NO_IDS: ReadonlySet<number> = new Set()

export function TaskBoardView(props: TaskBoardViewProps) {
  const { items, deps, projectId, itemsLoaded } = props
  const wrapRef = useRef<HTMLDivElement>(null)
  const scrollRef = useRef<HTMLDivElement>(null)
  const canvasRef = useRef<HTMLDivElement>(null)
  const topBarRef = useRef<HTMLDivElement>(null)
  const [menuId, setMenuId] = useState<number | null>(null)
  const [hiddenOpen, setHiddenOpen] = useState(false)
  const [folderInfoOpen, setFolderInfoOpen] = useState(false)
  const [hiddenSelected, setHiddenSelected] = useState<number | null>(null)
  const [scrollTick, setScrollTick] = useState(0)
  const [minimapDragging, setMinimapDragging] = useState(false)
  const notice = useBoardNotice()
  const hideToast = useBoardNotice(HIDE_TOAST_MS)

  const latestProps = useRef(props)
  latestProps.current = props

  const listRef = useRef<ListMode | null>(null)
  const inList = () => listRef.current?.active ?? false
  const pan = useSpacePan(scrollRef, () => !inList())
  const { zoom, setZoom } = useBoardZoom(scrollRef, wrapRef, inList)
  const drawn = useDrawnArea(scrollRef, zoom)
  const placement = useCardPlacement(items)
  const { visible, hiddenItems, layout, zOf, touch, rectOf } = placement
  const boardAccent = props.color ?? 'var(--accent-blue)'
  const sharedNote = useSharedNoteLookup()
  const search = useBoardSearchPanel()
  // The bodies of open editors as typed, ahead of the saved content.
  const drafts = useRef(new Map<number, string>())

  const editorSet = useBoardEditors({
    props,
    placement,
    scrollRef,
    zoom,
    onOpen: (id) => {
      voiceMemo.keep(id)
      if (hiddenSelected === id) setHiddenSelected(null)
      listRef.current?.editorOpened(id)
    },
    onClosed: (id) => {
      drafts.current.delete(id)
      listRef.current?.editorClosed(id)
    },
    onLiveContent: (id, text) => {
      drafts.current.set(id, text)
      search.setDraft(id, text)
    },
    onExitFullscreen: () => listRef.current?.leave(),
    onManualSearch: search.manualSearch,
    newCardPosition: () => newCardPosition(viewportOf(scrollRef.current), zoom),
  })
  const { editors } = editorSet

  // The list order, frozen while editors are open, also deals the cards' colours.
  const frozenOrder = useRef<FrozenOrder | null>(null)
  const orderRef = useRef<readonly ItemObject[]>([])
  const list = useListMode({
    order: () => orderRef.current,
    front: () => editorSet.front,
    openEditors: () => editorSet.ids,
    openEditor: (id, known) => editorSet.open(id, known),
    closeEditor: (id) => editorSet.closeEditor(id),
    scrollRef,
    wrapRef,
    topBarRef,
  })
  listRef.current = list
  const editorsOpen = editors.length > 0
  const order = useMemo(() => {
    const next = listOrder(visible, list.sort, editorsOpen, frozenOrder.current)
    frozenOrder.current = next.frozen
    return next.order
  }, [visible, list.sort, editorsOpen])
  orderRef.current = order
  const accents = useMemo(() => new Map(order.map((item, index) => [item.id, FOLDER_NAME_COLORS[index % FOLDER_NAME_COLORS.length]])), [order])
  const accentOf = (id: number) => accents.get(id) ?? boardAccent

  // The stack view, in builds that offer it: its centre, kept by id with its last index.
  const [stackOn, setStackOn] = useState(false)
  const inStack = SHOW_STACK_VIEW && stackOn
  const [stackCentre, setStackCentre] = useState<{ id: number | null; index: number }>({ id: null, index: 0 })
  const centreId = order.some((item) => item.id === stackCentre.id)
    ? stackCentre.id
    : (order[Math.min(stackCentre.index, order.length - 1)]?.id ?? null)
  const stackAreaRef = useRef<HTMLDivElement>(null)
  const voiceMemo = useVoiceMemoCard({
    createMemo: () => latestProps.current.onCreateItem('memo', '', newCardPosition(viewportOf(scrollRef.current), zoom)),
    patchItem: (id, patch) => latestProps.current.onPatchItem(id, patch),
    discardItem: (id) => latestProps.current.onDiscardItem(id),
    markFresh: editorSet.markFresh,
    unmarkFresh: editorSet.unmarkFresh,
    showNotice: notice.show,
  })
  const editing = useMemo(() => new Set(editors.map((entry) => entry.id)), [editors])
  const arrangement = useBoardArrange({ props, placement, zoom, scrollRef, wrapRef, topBarRef })
  const pointer = useBoardPointer({
    props,
    placement,
    zoom,
    panReady: pan.panReady,
    scrollRef,
    canvasRef,
    editing: () => editing,
    openEditor: (id) => editorSet.open(id),
    closeAllEditors: editorSet.closeAll,
  })
  const { selection, setSelection } = pointer
  // A carried card is drawn whole wherever it goes; others near the view, as outlines while off
  // screen at the first paint.
  const inArea = useCardsInArea(placement, drawn.area)
  const carriedOutside = placedOutside(pointer.dragView.ids, placement, drawn.area)
  const drawnCards = carriedOutside.length === 0 ? inArea : mergeInOrder(inArea, carriedOutside, placement.indexOf)
  const drawingOf = (id: number, rect: Rect): 'card' | 'outline' | null => {
    if (editing.has(id)) return null
    if (pointer.dragView.ids.has(id)) return 'card'
    return drawn.waitsForPaint(rect) ? 'outline' : 'card'
  }

  const links = useBoardLinks({
    props,
    layout,
    editors,
    zOf,
    zoom,
    panReady: pan.panReady,
    drawnArea: drawn.area,
    fadingIds: pointer.dragView.ghost ? pointer.dragView.ids : NO_IDS,
  })
  const [linkMenu, setLinkMenu] = useState<LinkMenuState | null>(null)
  const closeLinkMenu = useCallback(() => setLinkMenu(null), [])
  const linkBoard = {
    zoom,
    panReady: pan.panReady,
    toCanvas: pointer.toCanvas,
    cards: () => [...layout.values()].filter((card) => !editing.has(card.item.id)).map((card) => ({ id: card.item.id, rect: card.rect })),
    rectOf: (id: number) => links.anchorOf(id) ?? rectOf(id),
    pointsTo: links.pointsTo,
    crossLinked: links.crossLinked,
    onAddDep: (from: number, to: number) => latestProps.current.onAddDep(from, to),
    onAddCrossLink: (from: number, to: number) => latestProps.current.onAddCrossLink(from, to),
    onRequestMemoLink: (todoId: number) => latestProps.current.onRequestMemoLink(todoId),
    openMenu: setLinkMenu,
  }
  const latestLinkBoard = useRef(linkBoard)
  latestLinkBoard.current = linkBoard
  const linkDrag = useLinkDrag(() => latestLinkBoard.current)
  const todoGeneration = useBoardTodoGeneration({
    props: () => latestProps.current,
    cardRect: (id) => layout.get(id)?.rect ?? null,
    newCardPosition: () => newCardPosition(viewportOf(scrollRef.current), zoom),
    markFresh: editorSet.markFresh,
  })
  /// A memo's text for generating from it: the open editor's draft, else the stored content.
  const memoText = (item: ItemObject) => ((editing.has(item.id) ? drafts.current.get(item.id) : undefined) ?? item.content).trim()

  const linkMenuSource = linkMenu ? (layout.get(linkMenu.source)?.item ?? null) : null
  const linkMenuActions = {
    async memo(source: number, point: Point) {
      const host = latestProps.current
      const item = await host.onCreateItem('memo', '', cardAtLinkPoint(point))
      if (!item) return
      await host.onAddDep(source, item.id)
      editorSet.markFresh(item.id)
      latest.current.openEditor(item.id, item)
    },
    todo(source: ItemObject, point: Point) {
      const text = memoText(source)
      if (!text) return hideToast.show('본문이 비어 있습니다')
      todoGeneration.fromMemo(text, source.id, cardAtLinkPoint(point))
    },
  }

  const scrollToCard = (rect: Rect) => {
    const scroll = scrollRef.current
    if (!scroll) return
    scroll.scrollLeft = Math.max(0, (rect.x + rect.w / 2) * zoom - scroll.clientWidth / 2)
    scroll.scrollTop = Math.max(0, (rect.y + rect.h / 2) * zoom - scroll.clientHeight / 2)
    // The scroll event comes a frame later; the cards there are drawn at once.
    drawn.measure()
  }

  const createCard = async (kind: 'memo' | 'todo') => {
    const item = await latestProps.current.onCreateItem(kind, '', newCardPosition(viewportOf(scrollRef.current), zoom))
    if (!item) return
    editorSet.markFresh(item.id)
    if (listRef.current?.active) listRef.current.show(item.id, item)
    else latest.current.openEditor(item.id, item)
  }

  const openItem = (itemId: number): boolean => {
    const entry = layout.get(itemId)
    if (!entry) return false
    setHiddenOpen(false)
    if (listRef.current?.shownId !== null && listRef.current?.shownId !== undefined) {
      listRef.current.show(itemId)
      return true
    }
    scrollToCard(entry.rect)
    return editorSet.open(itemId)
  }

  // Hides or restores the card and every card below it along the dependency edges.
  const setHiddenWithDescendants = async (item: ItemObject, hidden: boolean): Promise<number> => {
    const patchItem = latestProps.current.onPatchItem
    await patchItem(item.id, { hidden })
    return hideLinkedCards(item.id, hidden, items, deps, patchItem)
  }

  const cardActions: Omit<CardHandlers, keyof ReturnType<typeof useCardPointer>['cardPointer'] | keyof ReturnType<typeof useLinkDrag>['linkHandlers']> = {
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
      void arrangement.applySizeToAll(item)
    },
    openExternalItem: (folderId, itemId) => latestProps.current.onOpenExternalItem(folderId, itemId),
    menuDelete(item, anchor) {
      setMenuId(null)
      void props.onDeleteItem(item, anchor).then((deleted) => {
        if (deleted) editorSet.forget(item.id)
      })
    },
  }

  const clipboardTodo = (text: string) => todoGeneration.fromClipboard(text)
  const latest = useRef({ cardActions, openEditor: editorSet.open, createCard, openItem, clipboardTodo })
  latest.current = { cardActions, openEditor: editorSet.open, createCard, openItem, clipboardTodo }
  const cardPointerRef = useRef({ ...pointer.cardPointer, ...linkDrag.linkHandlers })
  cardPointerRef.current = { ...pointer.cardPointer, ...linkDrag.linkHandlers }
  const handlers = useMemo(
    () => forwardingHandlers(() => ({ ...cardPointerRef.current, ...latest.current.cardActions })),
    [],
  )

  const drop = useNoteDrop({
    toCanvas: pointer.toCanvas,
    create: (title, content, at) => latestProps.current.onCreateItem('memo', title, at, content),
    showNotice: notice.show,
  })

  // The host always calls the current functions; it gets null once the board is gone.
  useEffect(() => {
    props.onRegisterCreate((kind) => void latest.current.createCard(kind))
    props.onRegisterOpenItem((id) => latest.current.openItem(id))
    props.onRegisterClipboardTodo((text) => latest.current.clipboardTodo(text))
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
    if (entry.fullscreen) list.show(item.id)
    else editorSet.open(item.id)
  })

  const front = editorSet.front
  const shownId = list.shownId
  useEffect(() => {
    if (!restored.current) return
    const entry = front === null ? null : { itemId: front, fullscreen: front === shownId }
    writeLastView(projectId, entry)
    latestProps.current.onActiveEditorChange(entry)
  }, [front, shownId, projectId])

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
      editorSet.open(id)
    }
    props.onFocusConsumed()
  })

  // One card menu at a time; a press anywhere else closes it.
  useEffect(() => {
    if (menuId === null) return
    const close = () => setMenuId(null)
    document.addEventListener('pointerdown', close)
    return () => document.removeEventListener('pointerdown', close)
  }, [menuId])

  const editorProps = {
    ...editorSet.hostProps,
    // A memo's "할일": the todo goes beside the memo, linked from it.
    onGenerateTodo: (cardId: number, body: string) => todoGeneration.fromMemo(body, cardId, null),
    getLinkedMemos: (cardId: number) => linkedMemos(cardId, deps, props.crossLinks, items, props.externalItems),
    onBringToFront: (id: number) => latest.current.openEditor(id),
    // The shown card's neighbour takes its place once the deletion went through.
    onDeleteItem: async (item: ItemObject, anchor: Parameters<TaskBoardViewProps['onDeleteItem']>[1]) => {
      const neighbour = list.neighbourOf(item.id)
      const deleted = await editorSet.hostProps.onDeleteItem(item, anchor)
      if (deleted) listRef.current?.deleted(item.id, neighbour)
      return deleted
    },
  }

  const shownItem = shownId === null ? null : (layout.get(shownId)?.item ?? null)
  const fsLayout = list.active
    ? listLayout({ view: list.view, topLine: list.topLine, side: shownItem?.kind === 'todo' ? 0 : listSide(false, search.width), preferredListWidth: list.preferredWidth })
    : null
  const frontCard = front === null ? null : layout.get(front)
  const frontEntry = editors.at(-1)
  const panelFor = fsLayout ? (shownItem?.kind === 'memo' ? shownItem : null) : frontCard?.item.kind === 'memo' ? frontCard.item : null
  const panelStyle = (() => {
    if (!panelFor) return null
    if (fsLayout) return onCanvasStyle({ x: fsLayout.panelLeft, y: fsLayout.editor.y, w: search.width, h: fsLayout.editor.h }, list.view, zoom)
    if (!frontEntry) return null
    const frame = frontEntry.frame
    return {
      left: Math.min(frame.x + frame.w / zoom + SEARCH_GAP / zoom, CANVAS_W - (search.width + 8) / zoom),
      top: frame.y,
      bottom: 'auto',
      width: search.width,
      height: frame.h,
      transform: zoom === 1 ? undefined : `scale(${1 / zoom})`,
      transformOrigin: '0 0',
    }
  })()

  const badgeAccent = (badge: { projectId: number } | undefined) => (badge ? (props.folderColors.get(badge.projectId) ?? boardAccent) : undefined)
  const linkPreview = (() => {
    const dragging = linkDrag.drag
    const from = dragging ? (links.anchorOf(dragging.source) ?? null) : null
    if (!dragging || !from) return null
    const start = outPort(from)
    const snapped = dragging.snap === null ? null : layout.get(dragging.snap)
    const end = snapped ? { x: inPort(snapped.rect).x - ARROW_GAP, y: inPort(snapped.rect).y } : dragging.pointer
    return edgePath(start.x, start.y, end.x, end.y)
  })()

  const recordingId = voiceMemo.recordingId
  const selectedVisible = useMemo(() => visible.filter((item) => selection.has(item.id) && !editing.has(item.id)), [visible, selection, editing])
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
        context={{
          hiddenCount: hiddenItems.length,
          hiddenOpen,
          toggleHidden: () => setHiddenOpen((open) => !open),
          createCard: (kind) => void createCard(kind),
          startVoiceMemo: () => void voiceMemo.begin(),
          sortKey: arrangement.sortKey,
          nextDate: arrangement.nextDate,
          nextTitle: arrangement.nextTitle,
          arrange: arrangement.arrange,
          restoreUserPositions: arrangement.restoreUserPositions,
          openFolderInfo: () => setFolderInfoOpen(true),
          listActive: list.active,
          listEmpty: visible.length === 0,
          enterList: list.enter,
          leaveList: list.leave,
          listSort: list.sort,
          setListSort: list.setSort,
          stack: SHOW_STACK_VIEW ? { on: stackOn, toggle: () => setStackOn((on) => !on) } : null,
          selectedCount: selectedVisible.length,
          deleteSelected: () =>
            void props.onDeleteItems(selectedVisible).then((deleted) => {
              if (deleted) setSelection(new Set())
            }),
        }}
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
          onOpen={(item) => editorSet.open(item.id)}
          onClose={() => {
            setHiddenOpen(false)
            setHiddenSelected(null)
          }}
        />
      )}
      {!list.active && !inStack && <BoardZoomControls zoom={zoom} onZoom={(next) => setZoom(next)} />}
      {minimapShown && !list.active && (
        <BoardMinimap
          cards={[...layout.values()].filter((card) => !editing.has(card.item.id)).map((card) => ({ ...card, accent: accentOf(card.item.id) }))}
          scrollRef={scrollRef}
          zoom={zoom}
          scrollTick={scrollTick}
          onDragChange={setMinimapDragging}
        />
      )}
      <div
        ref={scrollRef}
        className={scrollClasses.join(' ')}
        style={{ overflow: list.active ? 'hidden' : 'auto', position: 'relative', width: '100%', height: '100%', display: inStack ? 'none' : undefined }}
        onScroll={() => {
          drawn.measure()
          if (minimapShown) setScrollTick((tick) => tick + 1)
        }}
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
            {!list.active && (
              <>
                <ArrowMarkers />
                <BoardArrows arrows={links.arrows} selected={links.selectedKeys} width={CANVAS_W} height={CANVAS_H} handlers={links.arrowHandlers} />
                {props.externalItems.map((external) => {
                  const at = links.places.get(external.id)
                  return at ? (
                    <ExternalCard
                      key={external.id}
                      item={external}
                      x={at.x}
                      y={at.y}
                      accent={props.folderColors.get(external.project_id) ?? boardAccent}
                      handlers={links.externalHandlers}
                    />
                  ) : null
                })}
              </>
            )}
            {drawnCards.map(({ item, rect }) => {
              const drawing = drawingOf(item.id, rect)
              if (drawing === null) return null
              if (drawing === 'outline') return <BoardCardOutline key={item.id} item={item} rect={rect} />
              const carried = pointer.dragView.ids.has(item.id)
              const badge = links.badges.get(item.id)
              return (
                <BoardCard
                  key={item.id}
                  item={item}
                  x={rect.x}
                  y={rect.y}
                  w={rect.w}
                  h={rect.h}
                  z={zOf.get(item.id)}
                  accent={accentOf(item.id)}
                  dragging={carried && pointer.dragView.ghost === null}
                  selected={selection.has(item.id)}
                  dropMove={carried && pointer.dragView.ghost !== null}
                  snapTarget={linkDrag.drag?.snap === item.id}
                  menuOpen={menuId === item.id}
                  grip={drawn.painted}
                  xref={badge ?? null}
                  xrefAccent={badgeAccent(badge)}
                  share={item.uid ? sharedNote(item.uid) : undefined}
                  handlers={handlers}
                />
              )
            })}
            {fsLayout && (
              <BoardListLayer
                layout={fsLayout}
                view={list.view}
                zoom={zoom}
                empty={list.empty}
                listHidden={recordingId !== null}
                order={order}
                accentOf={accentOf}
                shownId={shownId}
                sort={list.sort}
                projectId={projectId}
                onWidth={list.setWidth}
                onShow={(id) => list.show(id)}
                onToggleFavorite={(item) => void props.onPatchItem(item.id, { favorite: !item.favorite })}
                onDragHoverProject={(folderId) => latestProps.current.onDragHoverProject(folderId)}
                onDropOnProject={(id, folderId) => {
                  listRef.current?.movedAway(id)
                  void latestProps.current.onMoveToProject([id], folderId)
                }}
              />
            )}
            {!inStack && editors.map((entry) => {
              const card = layout.get(entry.id)
              if (!card) return null
              const full = fsLayout !== null && entry.id === shownId
              return (
                <BoardEditorHost
                  key={entry.id}
                  item={card.item}
                  rect={full ? toCanvasFrame(fsLayout.editor, list.view, zoom) : entry.frame}
                  isFresh={editorSet.fresh.has(entry.id)}
                  zoom={zoom}
                  accent={accentOf(entry.id)}
                  resizable={!full}
                  fullscreen={full}
                  {...editorProps}
                />
              )
            })}
            {panelFor && panelStyle && (
              <LiveSearchPanel
                key={panelFor.id}
                item={panelFor}
                draftRef={search.draftRef}
                onCardsSaved={() => latestProps.current.onSearchCardsSaved()}
                style={panelStyle}
                collapsed={search.collapsed}
                onToggleCollapse={search.toggle}
                analyzeSeq={search.triggerOf(panelFor.id).seq}
                analyzeCursorPos={search.triggerOf(panelFor.id).cursor}
              />
            )}
            {linkPreview && (
              <svg className="board-svg board-link-preview" width={CANVAS_W} height={CANVAS_H} style={{ position: 'absolute', left: 0, top: 0, pointerEvents: 'none', zIndex: 'var(--z-board-backdrop)' }}>
                <path className="board-edge-preview" d={linkPreview} />
              </svg>
            )}
            {linkMenu && (
              <LinkMenu
                point={linkMenu.point}
                sourceIsMemo={linkMenuSource?.kind === 'memo'}
                onMemo={() => void linkMenuActions.memo(linkMenu.source, linkMenu.point)}
                onTodo={() => linkMenuSource && linkMenuActions.todo(linkMenuSource, linkMenu.point)}
                onOtherFolder={() => latestProps.current.onRequestCrossLink(linkMenu.source, linkMenu.point)}
                onClose={closeLinkMenu}
              />
            )}
            {pointer.bandRect && (
              <div
                className="board-marquee"
                style={{ position: 'absolute', pointerEvents: 'none', left: pointer.bandRect.x, top: pointer.bandRect.y, width: pointer.bandRect.w, height: pointer.bandRect.h }}
              />
            )}
          </div>
        </div>
      </div>
      {inStack && (
        <div ref={stackAreaRef} className="board-stack-area" style={{ position: 'absolute', inset: 0 }}>
          <TaskCardStackView
            items={order}
            timeField={list.sort === 'updated' ? 'updated' : 'created'}
            centerId={centreId}
            onCenterChange={(id, index) => setStackCentre({ id, index })}
            onOpenItem={(item) => editorSet.open(item.id)}
            onBackgroundPointerDown={() => {
              if (!list.active) editorSet.closeAll()
            }}
            keyboardDisabled={editors.length > 0}
          />
          <div className="board-stack-editors">
            {editors.map((entry) => {
              const card = layout.get(entry.id)
              if (!card) return null
              const area = stackAreaRef.current
              const width = area?.clientWidth ?? 0
              const rect = {
                x: Math.max(8, (width - EXP_W - SEARCH_GAP - search.width) / 2),
                y: Math.max(8, ((area?.clientHeight ?? 0) - EXP_H) / 2),
                w: EXP_W,
                h: EXP_H,
              }
              return (
                <BoardEditorHost key={entry.id} item={card.item} rect={rect} isFresh={editorSet.fresh.has(entry.id)} zoom={1} accent={accentOf(entry.id)} resizable={false} {...editorProps} />
              )
            })}
          </div>
        </div>
      )}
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
      {recordingId !== null &&
        createPortal(
          <VoiceMemoModal
            key={recordingId}
            onAppend={(piece) => voiceMemo.append(recordingId, piece)}
            onClose={() => voiceMemo.finish(recordingId)}
          />,
          overlayRoot(),
        )}
      {todoGeneration.modal()}
      {folderInfoOpen && (
        <FolderSummaryModal
          projectId={projectId}
          onClose={() => setFolderInfoOpen(false)}
          commitPendingEdits={editorSet.commitPendingEdits}
          container={overlayRoot()}
        />
      )}
    </div>
  )
}
