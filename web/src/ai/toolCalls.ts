/// Tool calls of a streamed answer, which servers send in pieces, and their arguments.
import { stripCodeFence } from './codeFence'

/// One finished call: `arguments` is the JSON text the model wrote.
export interface ToolCall {
  id: string
  name: string
  arguments: string
}

export interface ToolCallAccumulator {
  /// Takes the `tool_calls` pieces of one streamed delta.
  push(delta: unknown): void
  /// The calls in slot order; a call whose name never came is left out.
  finish(): ToolCall[]
}

interface Slot {
  id: string
  name: string
  args: string
}

/// An accumulator for one stream. A piece finds its call by `index`, else by an id seen before,
/// else it starts a new one.
export function createToolCallAccumulator(): ToolCallAccumulator {
  const slots = new Map<number, Slot>()
  const slotFor = (index: unknown, id: string): number => {
    if (Number.isInteger(index)) return index as number
    if (id) {
      for (const [number, slot] of slots) if (slot.id === id) return number
    }
    return slots.size
  }
  return {
    push(delta) {
      const pieces = (delta as { tool_calls?: unknown } | null)?.tool_calls
      if (!Array.isArray(pieces)) return
      for (const piece of pieces) {
        if (typeof piece !== 'object' || piece === null) continue
        const { index, id, function: fn } = piece as { index?: unknown; id?: unknown; function?: unknown }
        const pieceId = typeof id === 'string' ? id : ''
        const number = slotFor(index, pieceId)
        const slot = slots.get(number) ?? { id: '', name: '', args: '' }
        slots.set(number, slot)
        if (pieceId) slot.id = pieceId
        if (typeof fn !== 'object' || fn === null) continue
        const { name, arguments: args } = fn as { name?: unknown; arguments?: unknown }
        if (typeof name === 'string' && name) slot.name = name
        if (typeof args === 'string') slot.args += args
      }
    },
    finish() {
      return [...slots.entries()]
        .sort(([a], [b]) => a - b)
        .filter(([, slot]) => slot.name)
        .map(([number, slot]) => ({ id: slot.id || `call_${number}`, name: slot.name, arguments: slot.args }))
    },
  }
}

/// The arguments object of a call: {} for empty text, null when the text is not a JSON object.
export function parseToolArguments(text: string): Record<string, unknown> | null {
  const body = stripCodeFence(text)
  if (!body) return {}
  try {
    const value: unknown = JSON.parse(body)
    return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : null
  } catch {
    return null
  }
}
