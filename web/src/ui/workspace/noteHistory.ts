/// Back and forward through the notes the user opened, across folders.

export interface NoteEntry {
  projectId: number
  itemId: number
}

export interface NoteHistory {
  /// A note was opened: either the arrival of a back/forward step or a new visit.
  noteActivated(entry: NoteEntry): void
  /// The entry to go back to (it becomes pending until it is activated), or null.
  beginBack(): NoteEntry | null
  beginForward(): NoteEntry | null
  /// Forgets every entry of a deleted card.
  removeItem(projectId: number, itemId: number): void
  canGoBack(): boolean
  canGoForward(): boolean
}

const same = (a: NoteEntry | null, b: NoteEntry | null): boolean =>
  a !== null && b !== null && a.projectId === b.projectId && a.itemId === b.itemId

export function createNoteHistory(limit = 50): NoteHistory {
  let back: NoteEntry[] = []
  let forward: NoteEntry[] = []
  let current: NoteEntry | null = null
  let pending: NoteEntry | null = null

  const push = (stack: NoteEntry[], entry: NoteEntry) => {
    if (same(stack[stack.length - 1] ?? null, entry)) return
    stack.push(entry)
    if (stack.length > limit) stack.shift()
  }

  const begin = (from: NoteEntry[], to: NoteEntry[]): NoteEntry | null => {
    const entry = from.pop() ?? null
    if (!entry) return null
    const reference = pending ?? current
    if (reference && !same(reference, entry)) push(to, reference)
    pending = entry
    return entry
  }

  return {
    noteActivated(entry) {
      if (same(pending, entry)) {
        pending = null
        current = entry
        return
      }
      pending = null
      if (current && !same(current, entry)) {
        push(back, current)
        forward = []
      }
      current = entry
    },
    beginBack: () => begin(back, forward),
    beginForward: () => begin(forward, back),
    removeItem(projectId, itemId) {
      const gone = { projectId, itemId }
      back = back.filter((entry) => !same(entry, gone))
      forward = forward.filter((entry) => !same(entry, gone))
      if (same(current, gone)) current = null
      if (same(pending, gone)) pending = null
    },
    canGoBack: () => back.length > 0,
    canGoForward: () => forward.length > 0,
  }
}
