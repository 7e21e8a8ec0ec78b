/// Failures of the Google actions as Korean texts for a person or the assistant, and the name
/// matching by which both pick a calendar or a task list.
import { GoogleApiError } from './googleApi'
import { ServiceError } from '../../data/serviceError'

/// The message is the text to show; nothing else.
export class GoogleActionError extends ServiceError {
  override name = 'GoogleActionError'
}

/// The action error for a failure of the action `label` ("일정 수정", "메일 보관", ...).
export function toActionError(error: unknown, label: string): GoogleActionError {
  if (error instanceof GoogleActionError) return error
  if (error instanceof GoogleApiError) {
    if (error.status === 403) return new GoogleActionError(`${label} 권한이 없습니다. 구독한 캘린더(공휴일 등)나 읽기 전용 항목은 바꿀 수 없습니다.`)
    if (error.status === 404 || error.status === 410) return new GoogleActionError(`${label} 대상을 찾을 수 없습니다. 이미 삭제되었을 수 있습니다.`)
  }
  const message = error instanceof Error ? error.message : String(error)
  return new GoogleActionError(`${label} 실패: ${message}`)
}

export const isGoneError = (error: unknown) => error instanceof GoogleApiError && (error.status === 404 || error.status === 410)

export interface NamedEntry {
  id: string
  title: string
}

/// The entry meant by a name: exact id, else exact title, else the first title containing it (all
/// trimmed and compared in lower case); its title falls back to the id.
export function matchByName<T extends NamedEntry>(entries: T[], name: string): NamedEntry | null {
  const wanted = name.trim().toLowerCase()
  const title = (entry: T) => entry.title.trim().toLowerCase()
  const found =
    entries.find((entry) => entry.id.trim().toLowerCase() === wanted) ??
    entries.find((entry) => title(entry) === wanted) ??
    entries.find((entry) => title(entry).includes(wanted))
  return found ? { id: found.id, title: found.title || found.id } : null
}
