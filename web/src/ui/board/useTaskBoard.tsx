/// The board's view state and the wiring of its parts: editors, list mode, zoom and panning, the
/// pointer, links, card actions and the conversation with the host.
import { useEffect, useMemo, useRef, useState } from 'react'
import type { ItemObject } from '../../data/api'
import { HIDE_TOAST_MS, SHOW_STACK_VIEW } from './boardConstants'
import { FOLDER_NAME_COLORS } from '../folderColors'
import { useSharedNoteLookup } from '../share/useShareState'
import { listLayout, listSide } from './listLayout'
import { listOrder, type FrozenOrder } from './listOrder'
import { useBoardSearchPanel } from './useBoardSearchPanel'
import { useListMode, type ListMode } from './useListMode'
import { BoardEditorHost } from './BoardEditorHost'
import { newCardPosition, type Rect } from './boardGeometry'
import { cardAtLinkPoint, linkedMemos } from './boardLinks'
import { createCardActions, setHiddenWithDescendants } from './cardActions'
import { searchPanelStyle } from './searchPanelPlace'
import { useBoardHostSync } from './useBoardHostSync'
import { useBoardLinkMenu } from './useBoardLinkMenu'
import { useBoardLinks } from './useBoardLinks'
import { useBoardTodoGeneration } from './useBoardTodoGeneration'
import { viewportOf } from './boardViewport'
import { forwardingHandlers } from './cardHandlers'
import { useBoardArrange } from './useBoardArrange'
import { useBoardEditors } from './useBoardEditors'
import { useBoardNotice } from './useBoardNotice'
import { useBoardPointer } from './useBoardPointer'
import { useBoardZoom } from './useBoardZoom'
import { useCardPlacement } from './useCardPlacement'
import { mergeInOrder, placedOutside, useCardsInArea } from './useCardsInArea'
import { useDrawnArea } from './useDrawnArea'
import { useNoteDrop } from './useNoteDrop'
import { useSpacePan } from './useSpacePan'
import { useVoiceMemoCard } from './useVoiceMemoCard'
import type { BoardController, TaskBoardViewProps } from './boardController'

export type { BoardController, BoardHandle, TaskBoardViewProps } from './boardController'

const NO_IDS: ReadonlySet<number> = new Set()

/// The board's state and wiring: every hook of the board and what its layout reads.
export function useTaskBoard(props: TaskBoardViewProps) {
  const { items, deps } = props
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
  const [stackOn, setStackOn] = useState(false)
  const inStack = SHOW_STACK_VIEW && stackOn
  const notice = useBoardNotice()
  const hideToast = useBoardNotice(HIDE_TOAST_MS)
  const latestProps = useRef(props)
  latestProps.current = props
  const controller = (): BoardController => latestProps.current.controller

  const listRef = useRef<ListMode | null>(null)
  const inList = () => listRef.current?.active ?? false
  const pan = useSpacePan(scrollRef, () => !inList())
  const { zoom, setZoom } = useBoardZoom(scrollRef, wrapRef, inList)
  const drawn = useDrawnArea(scrollRef, zoom)
  const placement = useCardPlacement(items)
  const { visible, layout, zOf, touch, rectOf } = placement
  const boardAccent = props.color ?? 'var(--accent-blue)'
  const sharedNote = useSharedNoteLookup()
  const search = useBoardSearchPanel()
  const freshPosition = () => newCardPosition(viewportOf(scrollRef.current), zoom)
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
    newCardPosition: freshPosition,
  })
  const { editors } = editorSet
  const editing = useMemo(() => new Set(editors.map((entry) => entry.id)), [editors])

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

  const voiceMemo = useVoiceMemoCard({
    createMemo: () => controller().onCreateItem('memo', '', freshPosition()),
    patchItem: (id, patch) => controller().onPatchItem(id, patch),
    discardItem: (id) => controller().onDiscardItem(id),
    markFresh: editorSet.markFresh,
    unmarkFresh: editorSet.unmarkFresh,
    showNotice: notice.show,
  })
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
  const todoGeneration = useBoardTodoGeneration({
    props: () => latestProps.current,
    cardRect: (id) => layout.get(id)?.rect ?? null,
    newCardPosition: freshPosition,
    markFresh: editorSet.markFresh,
  })
  /// A memo's text for generating from it: the open editor's draft, else the stored content.
  const memoText = (item: ItemObject) => ((editing.has(item.id) ? drafts.current.get(item.id) : undefined) ?? item.content).trim()
  const onCanvas = () => [...layout.values()].filter((card) => !editing.has(card.item.id))
  const linkMenu = useBoardLinkMenu({
    controller,
    zoom,
    panReady: pan.panReady,
    toCanvas: pointer.toCanvas,
    cards: onCanvas,
    cardAt: (id) => layout.get(id) ?? null,
    anchorOf: links.anchorOf,
    rectOf,
    pointsTo: links.pointsTo,
    crossLinked: links.crossLinked,
    markFresh: editorSet.markFresh,
    openEditor: (id, item) => latest.current.openEditor(id, item),
    todoFromMemo(source, point) {
      const text = memoText(source)
      if (!text) return hideToast.show('본문이 비어 있습니다')
      todoGeneration.fromMemo(text, source.id, cardAtLinkPoint(point))
    },
  })

  const scrollToCard = (rect: Rect) => {
    const scroll = scrollRef.current
    if (!scroll) return
    scroll.scrollLeft = Math.max(0, (rect.x + rect.w / 2) * zoom - scroll.clientWidth / 2)
    scroll.scrollTop = Math.max(0, (rect.y + rect.h / 2) * zoom - scroll.clientHeight / 2)
    // The scroll event comes a frame later; the cards there are drawn at once.
    drawn.measure()
  }

  const createCard = async (kind: 'memo' | 'todo') => {
    const item = await controller().onCreateItem(kind, '', freshPosition())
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

  const cardActions = createCardActions({
    controller: props.controller,
    items,
    deps,
    toggleMenu: (id) => setMenuId((open) => (open === id ? null : id)),
    touch,
    showHideNotice: hideToast.show,
    applySizeToAll: arrangement.applySizeToAll,
    forgetEditor: editorSet.forget,
  })
  const handle = { createCard: (kind: 'memo' | 'todo') => void createCard(kind), openItem, clipboardTodo: todoGeneration.fromClipboard }
  const latest = useRef({ cardActions, openEditor: editorSet.open })
  latest.current = { cardActions, openEditor: editorSet.open }
  const cardPointerRef = useRef({ ...pointer.cardPointer, ...linkMenu.linkHandlers })
  cardPointerRef.current = { ...pointer.cardPointer, ...linkMenu.linkHandlers }
  const handlers = useMemo(() => forwardingHandlers(() => ({ ...cardPointerRef.current, ...latest.current.cardActions })), [])

  const drop = useNoteDrop({
    toCanvas: pointer.toCanvas,
    create: (title, content, at) => controller().onCreateItem('memo', title, at, content),
    showNotice: notice.show,
  })

  const front = editorSet.front
  const shownId = list.shownId
  useBoardHostSync({
    props,
    handle,
    front,
    shownId,
    rectOf,
    scrollToCard,
    showInList: (id) => list.show(id),
    openEditor: (id) => editorSet.open(id),
    showHidden(id) {
      setHiddenOpen(id !== null)
      if (id !== null) setHiddenSelected(id)
    },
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
    onDeleteItem: async (item: ItemObject, anchor: Parameters<BoardController['onDeleteItem']>[1]) => {
      const neighbour = list.neighbourOf(item.id)
      const deleted = await editorSet.hostProps.onDeleteItem(item, anchor)
      if (deleted) listRef.current?.deleted(item.id, neighbour)
      return deleted
    },
  }
  const editorAt = (id: number, rect: Rect, frame: { zoom: number; resizable: boolean; fullscreen?: boolean }) => {
    const card = layout.get(id)
    if (!card) return null
    return <BoardEditorHost key={id} item={card.item} rect={rect} isFresh={editorSet.fresh.has(id)} accent={accentOf(id)} {...frame} {...editorProps} />
  }

  const shownItem = shownId === null ? null : (layout.get(shownId)?.item ?? null)
  const fsLayout = list.active
    ? listLayout({ view: list.view, topLine: list.topLine, side: shownItem?.kind === 'todo' ? 0 : listSide(false, search.width), preferredListWidth: list.preferredWidth })
    : null
  const frontCard = front === null ? null : layout.get(front)
  const panelFor = fsLayout ? (shownItem?.kind === 'memo' ? shownItem : null) : frontCard?.item.kind === 'memo' ? frontCard.item : null
  const panelStyle = panelFor && searchPanelStyle(fsLayout && { layout: fsLayout, view: list.view }, editors.at(-1)?.frame ?? null, search.width, zoom)

  const badgeAccent = (badge: { projectId: number } | undefined) => (badge ? (props.folderColors.get(badge.projectId) ?? boardAccent) : undefined)
  const recordingId = voiceMemo.recordingId
  const selectedVisible = useMemo(() => visible.filter((item) => selection.has(item.id) && !editing.has(item.id)), [visible, selection, editing])
  const minimapShown = pan.panReady || pan.panning || minimapDragging
  const scrollClasses = ['board-scroll']
  if (pan.panReady) scrollClasses.push('pan-ready')
  if (pan.panning) scrollClasses.push('panning')

  return {
    refs: { wrapRef, scrollRef, canvasRef, topBarRef },
    props, controller, zoom, setZoom, pan, drawn, placement, search, editorSet, list, order, accentOf, boardAccent, badgeAccent,
    voiceMemo, recordingId, arrangement, pointer, selection, setSelection, selectedVisible, drawnCards, drawingOf, links, linkMenu,
    createCard, todoGeneration, handlers, drop, notice, hideToast, sharedNote, menuId, inStack, stackOn, setStackOn, minimapShown,
    scrollClasses, scrollTick, setScrollTick, setMinimapDragging, hiddenOpen, setHiddenOpen, hiddenSelected, setHiddenSelected,
    folderInfoOpen, setFolderInfoOpen, shownId, fsLayout, panelFor, panelStyle, editorAt, editing,
    restoreHidden: (item: ItemObject) => void setHiddenWithDescendants({ controller: props.controller, items, deps }, item, false),
  }
}

export type TaskBoard = ReturnType<typeof useTaskBoard>
