/// The board's fixed numbers. Card positions and sizes are canvas units; editor sizes screen pixels.

export const CANVAS_W = 3000
export const CANVAS_H = 2000
export const CARD_W = 260
export const CARD_H = 90
export const EXP_W = 448
export const EXP_H = 504
/// Snap grid of card and editor moves and of card resizes.
export const GRID = 5
/// Screen pixels a press must travel before it is a drag rather than a click.
export const DRAG_THRESHOLD = 3
export const SORT_GAP = 10
export const SORT_MARGIN = 20
export const SORT_SIZE_FLEX = 5
export const MAP_W = 180
export const MAP_H = 120
export const MAP_SCALE = MAP_W / CANVAS_W
export const MIN_ZOOM = 0.5
export const MAX_ZOOM = 1.5
export const ZOOM_KEY = 'task_board_zoom'
export const MAX_IMPORT_FILE_BYTES = 1_000_000
export const MAX_IMPORT_FILES = 20
/// Offset between the cards of one file drop, on both axes.
export const IMPORT_STEP = 28
export const TITLE_MAX = 200
/// How long notices (imports, hints) stay on the board.
export const NOTICE_MS = 5000
export const HIDE_TOAST_MS = 3000
/// The live-search panel beside a memo editor, in screen pixels.
export const STACK_SEARCH_W = 320
export const SEARCH_GAP = 6
export const SEARCH_COLLAPSED_KEY = 'ln_search_collapsed'
/// List mode's layout, in screen pixels.
export const FS_MARGIN = 10
export const FS_GAP = 8
export const FS_EDITOR_MIN = 360
/// Where the top line of list mode sits before the top bar has been measured.
export const FS_TOP_FALLBACK = 50
/// The card stack view is built in but not offered.
export const SHOW_STACK_VIEW: boolean = false
export const STACK_SORT_KEY = 'task_stack_sort'
