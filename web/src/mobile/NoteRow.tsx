/// One memo or todo card in a folder's note list.
import { Check, ChevronRight, FileText, Star } from 'lucide-react'
import { firstChecklistLine, parseChecklist } from '../data/checklist'
import type { ItemObject } from '../data/api'
import { accentStyle } from './accentStyle'

export type NoteRowItem = Pick<ItemObject, 'id' | 'kind' | 'title' | 'content' | 'due_date' | 'completed' | 'favorite'>

// The dates a checklist keeps in comments are not text the user wrote.
const META_COMMENT_RE = /[ \t]*<!--(?:done|created|due):[^>]*-->/g
const CHECKBOX_MARK_RE = /^[-*]?[ \t]*\[[ xX]\][ \t]*/gm
const SUBLINE_LENGTH = 60

/// The row's subline: the content without checklist marks and dates, cut short.
export function noteSubline(content: string): string {
  return content.replace(META_COMMENT_RE, '').replace(CHECKBOX_MARK_RE, '').slice(0, SUBLINE_LENGTH)
}

/// A todo's first entry (its first line), else the title, else "(제목 없음)".
export function noteRowTitle(item: Pick<NoteRowItem, 'kind' | 'title' | 'content'>): string {
  const first = item.kind === 'todo' ? firstChecklistLine(item.content) : ''
  return first || item.title || '(제목 없음)'
}

function TodoProgress({ content, color }: { content: string; color: string | undefined }) {
  const entries = parseChecklist(content)
  const done = entries.filter((entry) => entry.checked).length
  return (
    <span className="mobile-todo-progress" style={color ? { color } : undefined}>
      <Check size={16} />
      {entries.length > 0 && `${done}/${entries.length}`}
    </span>
  )
}

export interface NoteRowProps {
  item: NoteRowItem
  color: string
  onOpen(): void
}

export function NoteRow({ item, color, onOpen }: NoteRowProps) {
  const ownColor = item.completed ? undefined : color
  const classes = ['mobile-row', 'mobile-item-row', item.kind]
  if (item.completed) classes.push('completed')
  const sub = item.content ? noteSubline(item.content) : ''
  return (
    <li>
      <button type="button" className={classes.join(' ')} style={accentStyle(color)} onClick={onOpen}>
        {item.kind === 'todo' ? (
          <TodoProgress content={item.content} color={ownColor} />
        ) : (
          <FileText size={18} className="mobile-memo-icon" style={ownColor ? { color: ownColor } : undefined} />
        )}
        <span className="mobile-row-main">
          <span className={item.completed ? 'mobile-row-title mobile-row-done' : 'mobile-row-title'} style={ownColor ? { color: ownColor } : undefined}>
            {item.favorite && <Star size={12} className="mobile-row-fav" />}
            {noteRowTitle(item)}
          </span>
          {sub && <span className="mobile-row-sub">{sub}</span>}
          {item.due_date && <span className="mobile-row-due">~{item.due_date}</span>}
        </span>
        <ChevronRight size={16} />
      </button>
    </li>
  )
}
