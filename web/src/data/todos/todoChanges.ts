/// Page-wide notice that a todo operation wrote something (the home calendar reloads on it).

const listeners = new Set<() => void>()

/// Adds the listener; answers the function that removes it.
export function onTodoPanelChanged(listener: () => void): () => void {
  listeners.add(listener)
  return () => listeners.delete(listener)
}

/// Calls every listener; one that throws is logged and does not keep the others from hearing.
export function notifyTodoPanelChanged(): void {
  for (const listener of [...listeners]) {
    try {
      listener()
    } catch (error) {
      console.warn('[todo] change listener failed:', error)
    }
  }
}
