/// A todo's checklist in the card editor: the add field on top, then one row per entry with its
/// grip, tick, text, due date, completion label and remove button.
import { GripVertical, X } from 'lucide-react'
import { useRef, useState, type PointerEvent } from 'react'
import { formatChecklistCompletedLabel, moveChecklistItem, toggleChecklistItem } from '../../data/checklist'
import { onPlainEnter } from '../kit/plainEnter'
import { GrowingTextarea } from '../todoPanel/GrowingTextarea'
import { dropTarget, insertPosition, movesEntry, type KeyedEntry } from './checklistEdits'

export interface ChecklistEditorProps {
  entries: KeyedEntry[]
  onEntriesChange(next: KeyedEntry[]): void
  addText: string
  onAddTextChange(text: string): void
  onAdd(): void
}

export function ChecklistEditor({ entries, onEntriesChange, addText, onAddTextChange, onAdd }: ChecklistEditorProps) {
  const rows = useRef(new Map<string, HTMLDivElement>())
  const [drag, setDrag] = useState<{ source: number; insert: number } | null>(null)

  const replace = (index: number, change: Partial<KeyedEntry>) =>
    onEntriesChange(entries.map((entry, i) => (i === index ? { ...entry, ...change } : entry)))

  const setDue = (index: number, due: string) => {
    const { due: _old, ...rest } = entries[index]
    onEntriesChange(entries.map((entry, i) => (i === index ? (due ? { ...rest, due } : rest) : entry)))
  }

  const startDrag = (event: PointerEvent<HTMLElement>, source: number) => {
    if (event.button !== 0) return
    // The pointer is the grip's, not the frame's: the editor does not move while a row does.
    event.preventDefault()
    event.stopPropagation()
    event.currentTarget.setPointerCapture?.(event.pointerId)
    setDrag({ source, insert: source })
  }
  const moveDrag = (event: PointerEvent) => {
    if (!drag) return
    const middles = entries.map((entry) => {
      const box = rows.current.get(entry.key)?.getBoundingClientRect()
      return box ? box.top + box.height / 2 : 0
    })
    const insert = insertPosition(middles, event.clientY)
    if (insert !== drag.insert) setDrag({ ...drag, insert })
  }
  const endDrag = () => {
    if (!drag) return
    setDrag(null)
    const target = dropTarget(drag.source, drag.insert)
    if (target !== drag.source) onEntriesChange(moveChecklistItem(entries, drag.source, target))
  }

  const markAt = drag && movesEntry(drag.source, drag.insert) ? drag.insert : -1

  return (
    <div className={`board-editor-checklist${drag ? ' reordering' : ''}`}>
      <GrowingTextarea
        className="board-editor-add"
        placeholder="할 일 추가... (Enter: 추가, Shift+Enter: 줄바꿈)"
        value={addText}
        onChange={(event) => onAddTextChange(event.target.value)}
        onKeyDown={onPlainEnter(onAdd)}
      />
      {entries.map((entry, index) => {
        const mark = index === markAt ? ' insert-before' : index === entries.length - 1 && markAt === entries.length ? ' insert-after' : ''
        return (
          <div
            key={entry.key}
            ref={(row) => {
              if (row) rows.current.set(entry.key, row)
              else rows.current.delete(entry.key)
            }}
            className={`board-editor-check-row${entry.checked ? ' done' : ''}${drag?.source === index ? ' dragging' : ''}${mark}`}
          >
            <span
              className="board-editor-check-grip"
              title="드래그하여 순서 변경"
              tabIndex={-1}
              onPointerDown={(event) => startDrag(event, index)}
              onPointerMove={moveDrag}
              onPointerUp={endDrag}
              onPointerCancel={endDrag}
            >
              <GripVertical size={14} />
            </span>
            <input type="checkbox" checked={entry.checked} onChange={() => onEntriesChange(toggleChecklistItem(entries, index))} />
            <GrowingTextarea
              className="board-editor-check-text"
              placeholder="할 일"
              value={entry.text}
              onChange={(event) => replace(index, { text: event.target.value })}
              onKeyDown={onPlainEnter((area) => area.blur())}
            />
            <input
              type="date"
              className="board-editor-check-due"
              title="마감일"
              value={entry.due ?? ''}
              onChange={(event) => setDue(index, event.target.value)}
            />
            {entry.checked && entry.completedAt && (
              <span className="board-editor-check-done" title={entry.completedAt}>
                {formatChecklistCompletedLabel(entry.completedAt)}
              </span>
            )}
            <button type="button" className="board-editor-check-remove" title="항목 삭제" onClick={() => onEntriesChange(entries.filter((_, i) => i !== index))}>
              <X size={14} />
            </button>
          </div>
        )
      })}
    </div>
  )
}
