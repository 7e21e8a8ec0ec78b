/// The one change that turns `current` into `next` by replacing only the differing middle (the
/// longest common prefix kept, then the longest common suffix that does not overlap it); null
/// when they are equal. Keeps the cursor and undo history near the user when the host rewrites.
export function minimalChange(current: string, next: string): { from: number; to: number; insert: string } | null {
  if (current === next) return null
  const limit = Math.min(current.length, next.length)
  let prefix = 0
  while (prefix < limit && current.charCodeAt(prefix) === next.charCodeAt(prefix)) prefix++
  let suffix = 0
  while (
    suffix < limit - prefix &&
    current.charCodeAt(current.length - 1 - suffix) === next.charCodeAt(next.length - 1 - suffix)
  ) {
    suffix++
  }
  return { from: prefix, to: current.length - suffix, insert: next.slice(prefix, next.length - suffix) }
}
