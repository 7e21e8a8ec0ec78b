/// The alive mark in local storage that tells a resumed launch from a fresh one.

/// Local-storage key of the last moment the app was alive, in decimal milliseconds since the epoch.
export const LAST_ALIVE_KEY = 'ln_last_alive'

/// A launch this soon after the last alive mark counts as a resume: 30 minutes.
export const RESUME_WINDOW_MS = 1_800_000

/// True when the alive mark is a positive number less than 30 minutes old; false on any storage error.
export function isResumeLaunch(now: number = Date.now()): boolean {
  try {
    const mark = Number(localStorage.getItem(LAST_ALIVE_KEY))
    return Number.isFinite(mark) && mark > 0 && now - mark < RESUME_WINDOW_MS
  } catch {
    return false
  }
}

/// Stores the current time as the alive mark; storage errors are ignored.
export function markAppAlive(now: number = Date.now()): void {
  try {
    localStorage.setItem(LAST_ALIVE_KEY, String(now))
  } catch {
    // Private mode or a full quota: the next launch simply shows the full splash.
  }
}
