/// A set of change callbacks for a cache: each is told in turn, and one that throws never keeps the
/// others from hearing.

export interface ChangeListeners {
  /// Adds the callback; gives the function that removes it again.
  add(listener: () => void): () => void
  /// Calls every callback registered at this moment.
  notify(): void
  clear(): void
}

export function changeListeners(): ChangeListeners {
  const listeners = new Set<() => void>()
  return {
    add(listener) {
      listeners.add(listener)
      return () => listeners.delete(listener)
    },
    notify() {
      for (const listener of [...listeners]) {
        try {
          listener()
        } catch {
          // The others still hear of the change.
        }
      }
    },
    clear: () => listeners.clear(),
  }
}
