/// Due dates in the todo forms and rows: the chip, the compose draft and its due choice.
import { addDays } from '../../data/calendarDays'
import { formatDateIso } from '../../data/localTime'

export type DueChoice = 'none' | 'today' | 'tomorrow' | 'pick'

export interface TodoDraft {
  title: string
  detail: string
  dueChoice: DueChoice
  pickedDate: string
  showOnCalendar: boolean
}

const DATE_RE = /^\d{4}-\d{2}-\d{2}$/

export const todayDate = (): string => formatDateIso(new Date())
export const tomorrowDate = (): string => addDays(todayDate(), 1)

export function emptyDraft(): TodoDraft {
  return { title: '', detail: '', dueChoice: 'none', pickedDate: todayDate(), showOnCalendar: true }
}

/// The due date the draft stands for; a picked text that is no date counts as none.
export function dueOfDraft(draft: TodoDraft): string | null {
  switch (draft.dueChoice) {
    case 'none':
      return null
    case 'today':
      return todayDate()
    case 'tomorrow':
      return tomorrowDate()
    case 'pick':
      return DATE_RE.test(draft.pickedDate) ? draft.pickedDate : null
  }
}

/// The due part of an edit form's draft for a stored due date.
export function draftFromDue(due: string | null | undefined): Pick<TodoDraft, 'dueChoice' | 'pickedDate'> {
  if (!due) return { dueChoice: 'none', pickedDate: todayDate() }
  if (due === todayDate()) return { dueChoice: 'today', pickedDate: due }
  if (due === tomorrowDate()) return { dueChoice: 'tomorrow', pickedDate: due }
  return { dueChoice: 'pick', pickedDate: due }
}

/// "~MM-DD" for a date, any other text unchanged.
export function dueChipText(due: string): string {
  return DATE_RE.test(due) ? `~${due.slice(5)}` : due
}

/// Overdue from the day after the due date.
export function isOverdue(due: string, today = todayDate()): boolean {
  return due < today
}

/// `today` comes from the list, which reads the clock once for all its rows.
export function DueChip({ due, today }: { due: string | null | undefined; today: string }) {
  if (!due) return null
  const overdue = isOverdue(due, today)
  return <span className={overdue ? 'task-todo-due overdue' : 'task-todo-due'}>{dueChipText(due)}</span>
}
