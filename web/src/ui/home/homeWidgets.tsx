/// The widgets of the home dashboard: their labels and icons, and the rows of the four cards.
import { CalendarDays, ListTodo, NotebookText, Sparkles, Star, type LucideIcon } from 'lucide-react'
import { useEffect, useRef } from 'react'
import type { FavoriteItem, RecentMemo, RemainingTodo } from '../../data/rows/dashboardQueries'
import { todayIso } from '../../integrations/google/calendarModel'
import { EmojiText } from '../emoji/EmojiText'
import { useRowWindow } from '../useRowWindow'
import type { HomeWidgetId } from './homeLayout'
import type { HomeLists } from './useHomeLists'

export const WIDGET_META: Record<HomeWidgetId, { label: string; Icon: LucideIcon }> = {
  calendar: { label: '캘린더', Icon: CalendarDays },
  todos: { label: '남은 할일', Icon: ListTodo },
  briefing: { label: 'Orvane 브리핑', Icon: Sparkles },
  favorites: { label: '즐겨찾기', Icon: Star },
  memos: { label: '최근 메모', Icon: NotebookText },
}

/// "MM-DD" of a YYYY-MM-DD date.
export function shortDate(date: string): string {
  return date.slice(5, 10)
}

type OpenItem = (folderId: number, itemId: number) => void

/// The height of a row, var(--home-row-height) in home.css.
const HOME_ROW_HEIGHT = 32

function Rows<T>({ rows, empty, children }: { rows: T[] | null; empty: string; children: (row: T) => React.ReactNode }) {
  const listRef = useRef<HTMLDivElement>(null)
  // A list of a hundred todos draws only the rows its box shows; the rest keeps the scroll height.
  const rowWindow = useRowWindow(listRef, rows?.length ?? 0, HOME_ROW_HEIGHT)
  const { measure } = rowWindow
  // A card grows with the home's layout, not only with the window.
  useEffect(() => {
    const box = listRef.current
    if (!box || typeof ResizeObserver === 'undefined') return
    const observer = new ResizeObserver(measure)
    observer.observe(box)
    return () => observer.disconnect()
  }, [measure])
  // Until the list arrived there is neither a row nor the empty text.
  if (rows === null) return <div className="home-section-list" ref={listRef} />
  const restHeight = (rows.length - rowWindow.shown) * HOME_ROW_HEIGHT
  return (
    <div className="home-section-list" ref={listRef} onScroll={measure}>
      {rows.length === 0 ? <div className="home-empty">{empty}</div> : rows.slice(0, rowWindow.shown).map(children)}
      {restHeight > 0 && <div className="home-section-rest" aria-hidden style={{ height: restHeight }} />}
    </div>
  )
}

function FavoriteRow({ row, onOpenItem }: { row: FavoriteItem; onOpenItem: OpenItem }) {
  return (
    <button type="button" className="home-recent-row" onClick={() => onOpenItem(row.project_id, row.id)}>
      <Star size={12} className="home-fav-star" />
      <span className="home-recent-title">{row.title || row.first_item || '(제목 없음)'}</span>
      {row.snippet && <span className="home-recent-snippet">{row.snippet}</span>}
      <span className="home-recent-folder">
        <EmojiText text={row.project_name} />
      </span>
    </button>
  )
}

function MemoRow({ row, onOpenItem }: { row: RecentMemo; onOpenItem: OpenItem }) {
  return (
    <button type="button" className="home-recent-row" onClick={() => onOpenItem(row.project_id, row.id)}>
      <span className="home-recent-title">{row.title || '(제목 없음)'}</span>
      <span className="home-recent-snippet">{row.snippet}</span>
      <span className="home-recent-folder">
        <EmojiText text={row.project_name} />
      </span>
    </button>
  )
}

function TodoRow({ row, onOpenItem, today }: { row: RemainingTodo; onOpenItem: OpenItem; today: string }) {
  const due = row.due_date ? row.due_date.slice(0, 10) : ''
  return (
    <button type="button" className="home-recent-row" onClick={() => onOpenItem(row.project_id, row.id)}>
      <span className="home-recent-title">{row.title.trim() || '(제목 없음)'}</span>
      {row.checklist_items.length > 0 && (
        <span className="home-recent-snippet">
          {row.checklist_items.map((entry, index) => (
            <span key={index} className={`home-todo-entry${entry.checked ? ' done' : ''}`}>
              <span className={`home-todo-box${entry.checked ? ' checked' : ''}`} />
              {entry.text.split('\n')[0]}
            </span>
          ))}
        </span>
      )}
      <span className="home-recent-folder">
        <EmojiText text={row.project_name} />
      </span>
      {due && <span className={`home-todo-due${due < today ? ' overdue' : ''}`}>~{shortDate(due)}</span>}
    </button>
  )
}

/// The rows of one card widget; the briefing has none.
export function HomeCardBody({ id, lists, onOpenItem }: { id: Exclude<HomeWidgetId, 'calendar'>; lists: HomeLists; onOpenItem: OpenItem }) {
  switch (id) {
    case 'favorites':
      return (
        <Rows rows={lists.favorites} empty="카드의 별 아이콘을 눌러 즐겨찾기에 추가하세요.">
          {(row) => <FavoriteRow key={row.id} row={row} onOpenItem={onOpenItem} />}
        </Rows>
      )
    case 'memos':
      return (
        <Rows rows={lists.memos} empty="최근 메모가 없습니다.">
          {(row) => <MemoRow key={row.id} row={row} onOpenItem={onOpenItem} />}
        </Rows>
      )
    case 'todos': {
      const today = todayIso()
      return (
        <Rows rows={lists.todos} empty="남은 할일이 없습니다.">
          {(row) => <TodoRow key={row.id} row={row} onOpenItem={onOpenItem} today={today} />}
        </Rows>
      )
    }
    case 'briefing':
      return null
  }
}
