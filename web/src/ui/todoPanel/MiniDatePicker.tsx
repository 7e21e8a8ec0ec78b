import { ChevronLeft, ChevronRight } from 'lucide-react'
import { useState } from 'react'
import { addMonths, DAY_LABEL, monthGrid } from '../../integrations/google/calendarModel'
import { todayDate } from './todoDue'

const DATE_RE = /^\d{4}-\d{2}-\d{2}$/

function weekdayClass(weekday: number): string | false {
  return weekday === 0 ? 'sun' : weekday === 6 && 'sat'
}

/// A month of day buttons, starting at the month of `value` (or today's); days before `min` are off.
export function MiniDatePicker({ value, min, onSelect }: { value: string; min?: string; onSelect(date: string): void }) {
  const today = todayDate()
  const start = DATE_RE.test(value) ? value : today
  const [shown, setShown] = useState({ year: Number(start.slice(0, 4)), month: Number(start.slice(5, 7)) })
  const step = (n: number) => setShown((now) => addMonths(now.year, now.month, n))
  return (
    <div className="mini-datepicker">
      <div className="mini-datepicker-head">
        <button type="button" className="mini-datepicker-nav" aria-label="이전 달" title="이전 달" onClick={() => step(-1)}>
          <ChevronLeft size={14} />
        </button>
        <span>
          {shown.year}년 {shown.month}월
        </span>
        <button type="button" className="mini-datepicker-nav" aria-label="다음 달" title="다음 달" onClick={() => step(1)}>
          <ChevronRight size={14} />
        </button>
      </div>
      <div className="mini-datepicker-grid">
        {DAY_LABEL.map((label, weekday) => (
          <span key={label} className={['mini-datepicker-weekday', weekdayClass(weekday)].filter(Boolean).join(' ')}>
            {label}
          </span>
        ))}
        {monthGrid(shown.year, shown.month).map((cell) => {
          const classes = ['mini-datepicker-cell', weekdayClass(cell.weekday), !cell.inMonth && 'outside', cell.date === today && 'today',
            cell.date === value && 'selected']
          return (
            <button
              key={cell.date}
              type="button"
              className={classes.filter(Boolean).join(' ')}
              disabled={Boolean(min) && cell.date < min!}
              data-date={cell.date}
              onClick={() => onSelect(cell.date)}
            >
              {cell.day}
            </button>
          )
        })}
      </div>
    </div>
  )
}
