/// The workspace's data: the folder list, the selected folder and the board data of that folder.
import { useCallback, useEffect, useRef, useState } from 'react'
import { api, type ProjectItems, type ProjectObject } from '../../data/api'
import { pruneLastViews } from '../lastViews'
import { FOLDER_LIST_READ } from './firstScreenReads'
import { initialSelection, readSelectedFolder, writeSelectedFolder } from './selectedFolderStore'

/// One folder's board data, tagged with the folder it belongs to.
export interface BoardData extends ProjectItems {
  folderId: number
}

export interface WorkspaceData {
  folders: ProjectObject[]
  setFolders(folders: ProjectObject[]): void
  loading: boolean
  selectedId: number | null
  select(id: number | null): void
  board: BoardData | null
  setBoard(change: (board: BoardData | null) => BoardData | null): void
  /// Loads the folder list again; answers it, or an empty list after a failure.
  reloadFolders(): Promise<ProjectObject[]>
  /// Loads the selected folder's board again; an answer for a folder left meanwhile is dropped.
  reloadBoard(): Promise<void>
}

/// Loads nothing until `ready`: before that the start-up chain may still reset or import the data,
/// and a selection made on the old list would be stored.
export function useWorkspaceData(showError: (error: unknown) => void, ready: boolean): WorkspaceData {
  const [folders, setFolders] = useState<ProjectObject[]>([])
  const [loading, setLoading] = useState(true)
  const [selectedId, setSelectedId] = useState<number | null>(null)
  const [board, setBoard] = useState<BoardData | null>(null)
  const selected = useRef<number | null>(null)
  selected.current = selectedId
  // Read at failure time, so that a new function each render does not restart the loading.
  const toast = useRef(showError)
  toast.current = showError

  const reloadFolders = useCallback(async () => {
    let list: ProjectObject[] = []
    try {
      list = (await FOLDER_LIST_READ.take()).projects
    } catch (error) {
      toast.current(error)
    }
    setFolders(list)
    setLoading(false)
    return list
  }, [])

  const loadBoard = useCallback(
    async (folderId: number) => {
      try {
        const data = await api.getProjectItems(folderId)
        if (selected.current === folderId) setBoard({ ...data, folderId })
      } catch (error) {
        if (selected.current === folderId) toast.current(error)
      }
    },
    [],
  )

  const reloadBoard = useCallback(async () => {
    if (selected.current !== null) await loadBoard(selected.current)
  }, [loadBoard])

  useEffect(() => {
    if (!ready) return
    let live = true
    void reloadFolders().then((list) => {
      if (!live) return
      const ids = list.map((folder) => folder.id)
      pruneLastViews(ids)
      setSelectedId(initialSelection(ids, readSelectedFolder()))
    })
    return () => {
      live = false
    }
  }, [ready, reloadFolders])

  useEffect(() => {
    if (selectedId === null) {
      setBoard(null)
      return
    }
    writeSelectedFolder(selectedId)
    void loadBoard(selectedId)
  }, [selectedId, loadBoard])

  const select = useCallback((id: number | null) => {
    // The ref moves at once, so that a board answer already on its way is dropped.
    selected.current = id
    setSelectedId(id)
  }, [])

  return { folders, setFolders, loading, selectedId, select, board, setBoard, reloadFolders, reloadBoard }
}
