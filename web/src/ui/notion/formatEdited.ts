/// Notion's edit times as the panel shows them.
import { formatDateIso, formatTimeHm } from '../../data/localTime'

/// "YYYY-MM-DD HH:MM" in local time, or the text unchanged when it is no readable time.
export function formatEdited(text: string): string {
  const ms = Date.parse(text)
  if (Number.isNaN(ms)) return text
  const date = new Date(ms)
  return `${formatDateIso(date)} ${formatTimeHm(date)}`
}

/// The message of an error that has one, else the fallback.
export function messageOr(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback
}
