// The board benchmarks' common ground: a jsdom window with a laid-out board, and the host side of
// a board: no links, and callbacks that do nothing or answer as a host that refuses.
import { installJsdom, loadReact, sizeElements, startModuleServer } from './pageModules.mjs'

const noop = () => undefined

/// jsdom with the production React; the board and its canvas cover a large window from its top-left
/// corner, and the scroll box alone has the view's size, so the board can tell which cards are on screen.
export async function startBoardPage(view) {
  await installJsdom()
  const react = await loadReact()
  window.Element.prototype.getBoundingClientRect = () => ({ left: 0, top: 0, right: 4000, bottom: 3000, width: 4000, height: 3000, x: 0, y: 0 })
  sizeElements('board-scroll', view)
  return { react, server: await startModuleServer() }
}

/// `fields` gives the board's data and whatever callbacks a benchmark needs.
export function boardHostProps(fields) {
  return {
    deps: [], itemsLoaded: true, color: null, crossLinks: [], externalItems: [], crossPositions: [], folderColors: new Map(),
    onMoveItem: noop, onBulkMove: noop, onPatchItem: async () => null, onResizeItem: noop, onSetFolderCardSize: noop,
    onDateBlur: noop, onCreateItem: async () => null, onDeleteItem: async () => false, onDeleteItems: async () => false,
    onDiscardItem: noop, onAddDep: async () => false, onRemoveDep: noop, onRequestCrossLink: noop, onAddCrossLink: noop,
    onRemoveCrossLink: noop, onMoveExternalItem: noop, onOpenExternalItem: noop, onRequestMemoLink: noop,
    onMoveToProject: noop, onDragHoverProject: noop, onConfirm: async () => true,
    focusItemId: null, onFocusConsumed: noop, onRegisterCreate: noop, onRegisterOpenItem: noop,
    onRegisterClipboardTodo: noop, onActiveEditorChange: noop, onSearchCardsSaved: noop,
    ...fields,
  }
}
