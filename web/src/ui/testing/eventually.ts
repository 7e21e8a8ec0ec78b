/// Waits in page tests: bounded by time, never by a count of rounds, so a slow machine makes a
/// wait longer and never turns it into a wrong assertion.
import { settle } from './mount'
import { WAIT_LIMIT_MS } from '../../host/testing/waitLimit'

// Taken before a test fakes its timers or clock, so a wait keeps counting real time.
const realNow = performance.now.bind(performance)

/// Lets promises and React updates run until `check` holds: it returns anything but false and does
/// not throw. Fails naming `what` it waited for, with the last check's error, once the limit passes.
export async function eventually(what: string, check: () => unknown, limitMs = WAIT_LIMIT_MS): Promise<void> {
  const start = realNow()
  for (;;) {
    let failure: unknown = null
    try {
      if ((await check()) !== false) return
    } catch (error) {
      failure = error
    }
    if (realNow() - start > limitMs) {
      const detail = failure instanceof Error ? `: ${failure.message}` : ''
      throw new Error(`waited ${limitMs} ms for ${what}${detail}`)
    }
    await settle()
  }
}
