/// The date arguments the list tools take: "YYYY-MM-DD" in local time.
import { formatDateIso } from '../../../data/localTime'

const DAY = /^\d{4}-\d{2}-\d{2}$/

export function isDayText(text: string): boolean {
  return DAY.test(text)
}

/// Today as "YYYY-MM-DD" on the user's clock.
export function todayText(): string {
  return formatDateIso(new Date())
}

/// The model's correction for a date in another form.
export function badDateMessage(field: string, value: string): string {
  return `${field} 형식이 올바르지 않다 (${field}=${value}). 'YYYY-MM-DD'로 넘겨라. 오늘은 ${todayText()}.`
}
