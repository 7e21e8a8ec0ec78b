/// Dragging folder rows: a line before or after a row reorders, hovering a row for a second makes
/// it a nest target that takes the folder as its last child.
import { useCallback, useEffect, useRef, useState, type DragEvent } from 'react'
import { isSelfOrDescendant, type TreeFolder } from '../../data/folderTree'

export const NEST_HOVER_MS = 1000

export interface DropLine {
  id: number
  where: 'before' | 'after'
}

export interface RowDrop {
  /// Nest the dragged folder under the row.
  nest: boolean
  /// The pointer was in the row's lower half.
  lower: boolean
}

export interface FolderDrag<F extends TreeFolder = TreeFolder> {
  draggedId: number | null
  dropLine: DropLine | null
  nestTarget: number | null
  rowHandlers(folder: F, active: boolean): {
    draggable: boolean
    onDragStart(event: DragEvent<HTMLElement>): void
    onDragOver(event: DragEvent<HTMLElement>): void
    onDragLeave(event: DragEvent<HTMLElement>): void
    onDrop(event: DragEvent<HTMLElement>): void
    onDragEnd(): void
  }
}

function lowerHalf(event: DragEvent<HTMLElement>): boolean {
  const box = event.currentTarget.getBoundingClientRect()
  return event.clientY > box.top + box.height / 2
}

export function useFolderDrag<F extends TreeFolder>(
  folders: readonly F[],
  onDropOnRow: (draggedId: number, row: F, drop: RowDrop) => void,
): FolderDrag<F> {
  const [draggedId, setDraggedId] = useState<number | null>(null)
  const [dropLine, setDropLine] = useState<DropLine | null>(null)
  const [nestTarget, setNestTarget] = useState<number | null>(null)
  // Handlers run many times per second; refs give them the latest values without re-rendering.
  const dragged = useRef<number | null>(null)
  const nest = useRef<number | null>(null)
  const startTimer = useRef<ReturnType<typeof setTimeout> | null>(null)
  const nestTimer = useRef<{ rowId: number; timer: ReturnType<typeof setTimeout> } | null>(null)
  const latest = useRef({ folders, onDropOnRow })
  latest.current = { folders, onDropOnRow }

  const setNest = (id: number | null) => {
    nest.current = id
    setNestTarget(id)
  }
  const cancelNestTimer = () => {
    if (nestTimer.current) clearTimeout(nestTimer.current.timer)
    nestTimer.current = null
  }
  const clear = useCallback(() => {
    if (startTimer.current) clearTimeout(startTimer.current)
    startTimer.current = null
    cancelNestTimer()
    dragged.current = null
    setDraggedId(null)
    setDropLine(null)
    setNest(null)
  }, [])

  useEffect(() => clear, [clear])

  const rowHandlers: FolderDrag<F>['rowHandlers'] = (folder, active) => ({
    draggable: active,
    onDragStart(event) {
      if (!active) {
        event.preventDefault()
        return
      }
      event.dataTransfer.effectAllowed = 'move'
      event.dataTransfer.setData('text/plain', String(folder.id))
      // Marking the row at once would change the drag image the browser is taking.
      startTimer.current = setTimeout(() => {
        dragged.current = folder.id
        setDraggedId(folder.id)
      }, 0)
    },
    onDragOver(event) {
      const from = dragged.current
      if (from === null || isSelfOrDescendant(latest.current.folders, folder.id, from)) return
      if (nest.current !== null && nest.current !== folder.id) setNest(null)
      const pendingHere = nestTimer.current?.rowId === folder.id
      if (!pendingHere && nest.current !== folder.id) {
        cancelNestTimer()
        const timer = setTimeout(() => {
          nestTimer.current = null
          setNest(folder.id)
        }, NEST_HOVER_MS)
        nestTimer.current = { rowId: folder.id, timer }
      }
      if (active) {
        event.preventDefault()
        event.dataTransfer.dropEffect = 'move'
        const where = lowerHalf(event) ? 'after' : 'before'
        setDropLine((line) => (line?.id === folder.id && line.where === where ? line : { id: folder.id, where }))
      } else if (nest.current === folder.id) {
        event.preventDefault()
        event.dataTransfer.dropEffect = 'move'
      }
    },
    onDragLeave(event) {
      if (event.currentTarget.contains(event.relatedTarget as Node | null)) return
      setDropLine(null)
      if (nestTimer.current?.rowId === folder.id) cancelNestTimer()
      if (nest.current === folder.id) setNest(null)
    },
    onDrop(event) {
      event.preventDefault()
      const from = dragged.current
      const drop = { nest: nest.current === folder.id && from !== folder.id, lower: lowerHalf(event) }
      clear()
      if (from === null || isSelfOrDescendant(latest.current.folders, folder.id, from)) return
      latest.current.onDropOnRow(from, folder, drop)
    },
    onDragEnd: clear,
  })

  return { draggedId, dropLine, nestTarget, rowHandlers }
}
