/// The panel's own lock on passkey entry: five wrong passkeys for one id and server block further
/// attempts for a minute, whatever the server says. Kept in memory for the page's life.
import { SyncAuthError, SyncLockedError } from '../../data/sync/syncClient'

export const LOCK_LIMIT = 5
export const LOCK_MS = 60000

const locks = new Map<string, { count: number; until?: number }>()

export function authLockKey(serverUrl: string, syncId: string): string {
  return `${serverUrl}|${syncId.trim()}`
}

/// Milliseconds the key stays blocked; 0 when it is not (an expired block is forgotten).
export function lockRemainingMs(key: string, now: number): number {
  const lock = locks.get(key)
  if (lock?.until === undefined) return 0
  if (lock.until <= now) {
    locks.delete(key)
    return 0
  }
  return lock.until - now
}

/// Counts a wrong passkey; gives the time blocked (60000 at the fifth), or 0.
export function recordAuthFail(key: string, now: number): number {
  const left = lockRemainingMs(key, now)
  if (left > 0) return left
  const lock = locks.get(key) ?? { count: 0 }
  lock.count += 1
  if (lock.count >= LOCK_LIMIT) {
    lock.until = now + LOCK_MS
    lock.count = 0
  }
  locks.set(key, lock)
  return lock.until === undefined ? 0 : LOCK_MS
}

export function clearAuthFail(key: string): void {
  locks.delete(key)
}

export function lockMessage(ms: number): string {
  return `잘못된 입력이 많아 ${Math.ceil(ms / 1000)}초간 잠겼습니다. 잠시 후 다시 시도해주세요.`
}

export function toErrorMessage(error: unknown): string {
  if (error instanceof SyncAuthError) return '이미 사용 중인 아이디입니다 — 패스키가 일치하지 않습니다.'
  if (error instanceof SyncLockedError) return lockMessage(error.retryAfterMs)
  if (error instanceof Error) return error.message
  return String(error)
}

/// Forgets every lock; for tests.
export function resetAuthLocksForTests(): void {
  locks.clear()
}
