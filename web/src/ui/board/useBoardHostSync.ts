/// The board's side of the conversation with its host: the handle the host calls, the front editor
/// reported back (and kept as the folder's last view), the last view restored once, and focus requests.
import { useEffect, useImperativeHandle, useRef } from 'react'
import { readLastView, writeLastView } from '../lastViews'
import type { BoardHandle, TaskBoardViewProps } from './boardController'
import type { Rect } from './boardGeometry'

interface BoardHostSyncDeps {
  props: TaskBoardViewProps
  /// The board's current functions; the host's handle always calls these.
  handle: BoardHandle
  front: number | null
  shownId: number | null
  rectOf(id: number): Rect
  scrollToCard(rect: Rect): void
  showInList(id: number): void
  openEditor(id: number): void
  /// Shows the hidden cards' panel with this card selected, or closes the panel (null).
  showHidden(id: number | null): void
}

export function useBoardHostSync(deps: BoardHostSyncDeps) {
  const { props, front, shownId } = deps
  const { items, projectId, itemsLoaded } = props
  const latest = useRef(deps)
  latest.current = deps

  useImperativeHandle(
    props.ref,
    () => ({
      createCard: (kind) => latest.current.handle.createCard(kind),
      openItem: (id) => latest.current.handle.openItem(id),
      clipboardTodo: (text) => latest.current.handle.clipboardTodo(text),
    }),
    [],
  )
  useEffect(() => () => latest.current.props.controller.onActiveEditorChange(null), [])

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
    deps.scrollToCard(deps.rectOf(item.id))
    if (entry.fullscreen) deps.showInList(item.id)
    else deps.openEditor(item.id)
  })

  useEffect(() => {
    if (!restored.current) return
    const entry = front === null ? null : { itemId: front, fullscreen: front === shownId }
    writeLastView(projectId, entry)
    latest.current.props.controller.onActiveEditorChange(entry)
  }, [front, shownId, projectId])

  // A focus request waits until its card is among the items.
  useEffect(() => {
    const id = props.focusItemId
    if (id === null) return
    const item = items.find((candidate) => candidate.id === id)
    if (!item) return
    if (item.hidden) {
      deps.showHidden(id)
    } else {
      deps.showHidden(null)
      deps.scrollToCard(deps.rectOf(id))
      deps.openEditor(id)
    }
    props.controller.onFocusConsumed()
  })
}
