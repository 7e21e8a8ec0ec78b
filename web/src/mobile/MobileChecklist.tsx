/// A todo card's checklist on the phone: the add field on top, then one row per entry with its
/// check button, its text and a remove button.
import { Check, X } from 'lucide-react'
import { toggleChecklistItem, type ChecklistEntry } from '../data/checklist'
import { onPlainEnter } from '../ui/kit/plainEnter'
import { GrowingTextarea } from '../ui/todoPanel/GrowingTextarea'

export interface MobileChecklistProps {
  entries: ChecklistEntry[]
  addText: string
  autoFocus: boolean
  onAddText(text: string): void
  onAdd(): void
  onEntries(entries: ChecklistEntry[]): void
}

export function MobileChecklist({ entries, addText, autoFocus, onAddText, onAdd, onEntries }: MobileChecklistProps) {
  const editText = (index: number, text: string) => onEntries(entries.map((entry, at) => (at === index ? { ...entry, text } : entry)))
  return (
    <div className="mobile-checklist">
      <div className="mobile-check-add">
        <GrowingTextarea
          autoFocus={autoFocus}
          value={addText}
          placeholder="할 일 추가... (Enter)"
          onChange={(event) => onAddText(event.target.value)}
          onKeyDown={onPlainEnter(onAdd)}
        />
      </div>
      {entries.map((entry, index) => (
        <div key={index} className={entry.checked ? 'mobile-check-row done' : 'mobile-check-row'}>
          <button
            type="button"
            className={entry.checked ? 'mobile-todo-check done' : 'mobile-todo-check'}
            aria-label={entry.checked ? '완료 해제' : '완료'}
            aria-pressed={entry.checked}
            onClick={() => onEntries(toggleChecklistItem(entries, index))}
          >
            {entry.checked && <Check size={14} />}
          </button>
          <GrowingTextarea
            value={entry.text}
            aria-label="할 일"
            onChange={(event) => editText(index, event.target.value)}
            onKeyDown={onPlainEnter((area) => area.blur())}
          />
          <button
            type="button"
            className="mobile-check-remove"
            title="항목 삭제"
            aria-label="항목 삭제"
            onClick={() => onEntries(entries.filter((_, at) => at !== index))}
          >
            <X size={16} />
          </button>
        </div>
      ))}
    </div>
  )
}
