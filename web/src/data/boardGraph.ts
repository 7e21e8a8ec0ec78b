/// Walks of the board's dependency edges.
import type { DepObject } from './api'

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

/// Gives the hidden flag to every card reachable from `start` along the edges that does not have
/// it yet, one patch after the other; returns how many changed. `start` itself is left to the caller.
export async function hideLinkedCards(
  start: number,
  hidden: boolean,
  items: readonly { id: number; hidden: boolean }[],
  deps: readonly Pick<DepObject, 'from_item_id' | 'to_item_id'>[],
  patch: (id: number, fields: { hidden: boolean }) => Promise<unknown>,
): Promise<number> {
  let changed = 0
  for (const id of descendantIds(start, deps)) {
    const other = items.find((candidate) => candidate.id === id)
    if (!other || other.hidden === hidden) continue
    await patch(id, { hidden })
    changed += 1
  }
  return changed
}
