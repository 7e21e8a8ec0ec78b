/// The width of list mode's file list: a stored preference, shown narrower when the board has no room.
import { clampPanelWidth, FILE_LIST_WIDTH_SPEC, readStoredPanelWidth, savePanelWidth } from '../panelWidth'

export const FILE_LIST_WIDTH_DEFAULT = FILE_LIST_WIDTH_SPEC.fallback
export const FILE_LIST_WIDTH_MIN = FILE_LIST_WIDTH_SPEC.min
export const FILE_LIST_WIDTH_MAX = FILE_LIST_WIDTH_SPEC.max
export const FILE_LIST_WIDTH_STEP = 16

export const clampFileListWidth = (width: number, room?: number) => clampPanelWidth(FILE_LIST_WIDTH_SPEC, width, room)
export const readStoredFileListWidth = () => readStoredPanelWidth(FILE_LIST_WIDTH_SPEC)
export const saveFileListWidth = (width: number, room?: number) => savePanelWidth(FILE_LIST_WIDTH_SPEC, width, room)
