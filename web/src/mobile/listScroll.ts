/// Scroll offsets of the phone's lists, kept in module memory: the shell unmounts a list that is
/// not on top, and going back to it should find it where it was.

const positions = new Map<string, number>()

export const FOLDER_LIST_KEY = 'folders'

/// The key of a folder's note list, or of its hidden-notes list.
export const keyOf = (folderId: number, hidden: boolean): string => (hidden ? `${folderId}:hidden` : String(folderId))

export const saveFolderListScroll = (offset: number): void => void positions.set(FOLDER_LIST_KEY, offset)
export const readFolderListScroll = (): number | undefined => positions.get(FOLDER_LIST_KEY)
/// Called before the folder tab opens afresh, so it starts at the top.
export const resetFolderListScroll = (): void => void positions.delete(FOLDER_LIST_KEY)

export const saveNoteListScroll = (folderId: number, hidden: boolean, offset: number): void =>
  void positions.set(keyOf(folderId, hidden), offset)
export const readNoteListScroll = (folderId: number, hidden: boolean): number | undefined => positions.get(keyOf(folderId, hidden))
/// Called before a folder's list opens afresh, so it starts at the top.
export const resetNoteListScroll = (folderId: number, hidden: boolean): void => void positions.delete(keyOf(folderId, hidden))
