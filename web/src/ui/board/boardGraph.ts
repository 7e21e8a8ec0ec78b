/// Walks of the board's dependency edges.
import type { DepObject } from '../../data/api'

/// The cards reachable from `start` along edges in their direction, each once, never `start` itself.
export function descendantIds(start: number, deps: readonly Pick<DepObject, 'from_item_id' | 'to_item_id'>[]): number[] {
  const next = new Map<number, number[]>()
  for (const dep of deps) next.set(dep.from_item_id, [...(next.get(dep.from_item_id) ?? []), dep.to_item_id])
  const seen = new Set<number>([start])
  const found: number[] = []
  const queue = [start]
  while (queue.length > 0) {
    for (const to of next.get(queue.shift()!) ?? []) {
      if (seen.has(to)) continue
      seen.add(to)
      found.push(to)
      queue.push(to)
    }
  }
  return found
}
