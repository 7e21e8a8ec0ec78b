/// Saving the conversations while an answer streams: at most once a second, and at once when the
/// turn ends, so a long answer does not rewrite local storage for every chunk.

export const SAVE_INTERVAL_MS = 1000

export interface StoreSaver<T> {
  /// Saves this value now or, within a second of the last save, when the second is over.
  request(value: T): void
  /// Saves a value still waiting, now.
  flush(): void
  /// Forgets a waiting value and its timer.
  dispose(): void
}

/// A saver around `write`; `now` gives the milliseconds it measures with.
export function createStoreSaver<T>(write: (value: T) => void, now: () => number = Date.now): StoreSaver<T> {
  let waiting: { value: T } | null = null
  let timer: ReturnType<typeof setTimeout> | null = null
  let lastSave = -Infinity
  const save = () => {
    if (timer !== null) clearTimeout(timer)
    timer = null
    if (!waiting) return
    const { value } = waiting
    waiting = null
    lastSave = now()
    write(value)
  }
  return {
    request(value) {
      waiting = { value }
      if (timer !== null) return
      const wait = lastSave + SAVE_INTERVAL_MS - now()
      if (wait <= 0) save()
      else timer = setTimeout(save, wait)
    },
    flush: save,
    dispose() {
      if (timer !== null) clearTimeout(timer)
      timer = null
      waiting = null
    },
  }
}
