/// Text files dropped on the board become memos at the drop point, with a notice of the outcome.
import { useRef, useState, type DragEvent as ReactDragEvent } from 'react'
import type { ItemObject } from '../../data/api'
import { CARD_H, CARD_W, IMPORT_STEP } from './boardConstants'
import { clampToCanvas, eventPoint, type BoardPoint, type Point, type ScreenPoint } from './boardGeometry'
import { importNotice, parseImportedNote, planImport } from './noteImport'

interface NoteDropDeps {
  toCanvas(screen: ScreenPoint): BoardPoint
  create(title: string, content: string, at: Point): Promise<ItemObject | null>
  showNotice(text: string): void
}

const carriesFiles = (event: ReactDragEvent) => event.dataTransfer.types.includes('Files')
const carriesNonImage = (event: ReactDragEvent) =>
  [...event.dataTransfer.items].some((entry) => entry.kind === 'file' && !entry.type.startsWith('image/'))

/// Creates the memos one after another; answers the notice text, or null when no file was taken.
export async function importDroppedFiles(files: readonly File[], at: Point, create: NoteDropDeps['create']): Promise<string | null> {
  const plan = planImport(files)
  if (plan.taken.length === 0 && plan.tooLarge === 0) return null
  let added = 0
  let failed = 0
  for (const [n, file] of plan.taken.entries()) {
    try {
      const { title, content } = parseImportedNote(file.name, await file.text())
      const point = clampToCanvas({ x: at.x + n * IMPORT_STEP, y: at.y + n * IMPORT_STEP }, { w: CARD_W, h: CARD_H })
      if (await create(title, content, point)) added += 1
      else failed += 1
    } catch {
      failed += 1
    }
  }
  return importNotice({ added, tooLarge: plan.tooLarge, overLimit: plan.overLimit, failed })
}

export function useNoteDrop(deps: NoteDropDeps) {
  const [overlay, setOverlay] = useState(false)
  // Enter and leave fire for every child crossed; the count says when the drag really left.
  const depth = useRef(0)
  const latest = useRef(deps)
  latest.current = deps

  const zoneHandlers = {
    onDragEnter(event: ReactDragEvent<HTMLDivElement>) {
      if (!carriesFiles(event)) return
      depth.current += 1
      if (carriesNonImage(event)) setOverlay(true)
    },
    onDragOver(event: ReactDragEvent<HTMLDivElement>) {
      if (!carriesFiles(event)) return
      event.preventDefault()
      event.dataTransfer.dropEffect = 'copy'
    },
    onDragLeave(event: ReactDragEvent<HTMLDivElement>) {
      if (!carriesFiles(event)) return
      depth.current = Math.max(0, depth.current - 1)
      if (depth.current === 0) setOverlay(false)
    },
    onDrop(event: ReactDragEvent<HTMLDivElement>) {
      depth.current = 0
      setOverlay(false)
      if (!carriesFiles(event)) return
      const handled = event.defaultPrevented || (event.target instanceof Element && event.target.closest('.board-card-editor'))
      event.preventDefault()
      if (handled) return
      const { toCanvas, create, showNotice } = latest.current
      const at = toCanvas(eventPoint(event))
      void importDroppedFiles([...event.dataTransfer.files], at, create).then((text) => {
        if (text) showNotice(text)
      })
    },
  }
  return { overlay, zoneHandlers }
}
