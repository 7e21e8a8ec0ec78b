/// Marks that live exactly as long as one turn's tool context, so a tool does not repeat an action or
/// run past its quota within one user turn.
import type { ToolContext } from './chatTool'

const doneInTurn = new WeakMap<ToolContext, Set<string>>()
const quotaInTurn = new WeakMap<ToolContext, Map<string, number>>()
const seenItemsInTurn = new WeakMap<ToolContext, Set<number>>()

/// True the first time the key is marked in this turn, false afterwards.
export function markOnce(ctx: ToolContext, key: string): boolean {
  let done = doneInTurn.get(ctx)
  if (!done) doneInTurn.set(ctx, (done = new Set()))
  if (done.has(key)) return false
  done.add(key)
  return true
}

/// The claim's count (1 for the first), or null once the limit is reached; a refused claim is not counted.
export function claimTurnQuota(ctx: ToolContext, key: string, limit: number): number | null {
  let counts = quotaInTurn.get(ctx)
  if (!counts) quotaInTurn.set(ctx, (counts = new Map()))
  const next = (counts.get(key) ?? 0) + 1
  if (next > limit) return null
  counts.set(key, next)
  return next
}

/// The ids of the cards already shown to the model in this turn.
export function turnSeenItems(ctx: ToolContext): Set<number> {
  let seen = seenItemsInTurn.get(ctx)
  if (!seen) seenItemsInTurn.set(ctx, (seen = new Set()))
  return seen
}
