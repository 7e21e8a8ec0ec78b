/// The date arguments the list tools take: "YYYY-MM-DD" in local time.
import { formatDateIso } from '../../../data/localTime'
import { argString } from '../toolArgs'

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

/// The `from` and `to` arguments as given (either may be ""), or the correction for one in another form.
export function dayArguments(args: Record<string, unknown>): { from: string; to: string } | { error: string } {
  const given = { from: argString(args, 'from'), to: argString(args, 'to') }
  for (const [field, value] of Object.entries(given)) {
    if (value && !isDayText(value)) return { error: badDateMessage(field, value) }
  }
  return given
}

/// Two days, the earlier first.
export function inOrder(a: string, b: string): [string, string] {
  return a <= b ? [a, b] : [b, a]
}
