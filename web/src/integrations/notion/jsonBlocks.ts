/// JSON objects embedded in free text, as Notion writes them between its tags.
import { isJsonObject, parseJson } from './notionKind'

/// The position of the "}" that closes the "{" at `start`, braces inside double-quoted strings not
/// counted; -1 when it is never closed.
export function balancedEnd(text: string, start: number): number {
  let depth = 0
  let inString = false
  for (let at = start; at < text.length; at++) {
    const char = text[at]
    if (inString) {
      if (char === '\\') at++
      else if (char === '"') inString = false
    } else if (char === '"') {
      inString = true
    } else if (char === '{') {
      depth++
    } else if (char === '}') {
      depth--
      if (depth === 0) return at
    }
  }
  return -1
}

/// Each balanced "{…}" of the text that parses as a JSON object, in order; the scan goes on after
/// every balanced block, parsed or not.
export function extractJsonBlocks(text: string): Record<string, unknown>[] {
  const blocks: Record<string, unknown>[] = []
  let from = text.indexOf('{')
  while (from >= 0) {
    const end = balancedEnd(text, from)
    if (end < 0) {
      from = text.indexOf('{', from + 1)
      continue
    }
    const value = parseJson(text.slice(from, end + 1))
    if (isJsonObject(value)) blocks.push(value)
    from = text.indexOf('{', end + 1)
  }
  return blocks
}
