/// Inline "<think>" blocks of reasoning models: removed from whole answers, split off streamed ones.

const OPEN_TAG = '<think>'
const CLOSE_TAG = '</think>'

/// The answer without its think blocks (an unterminated one runs to the end), trimmed.
export function stripThinkBlocks(text: string): string {
  return text
    .replace(/<think>[\s\S]*?<\/think>/g, '')
    .replace(/<think>[\s\S]*$/, '')
    .trim()
}

/// What one piece of a streamed answer holds: text to show and reasoning.
export interface ThinkSplit {
  visible: string
  think: string
}

export interface ThinkFilter {
  /// Splits the next chunk; a tag cut between chunks is held back until it is whole.
  push(chunk: string): ThinkSplit
  /// Hands out what is held back (as reasoning inside a block) and starts afresh.
  flush(): ThinkSplit
}

// The longest proper prefix of the tag that the text ends with.
function partialTagSuffix(text: string, tag: string): number {
  for (let length = Math.min(tag.length - 1, text.length); length > 0; length--) {
    if (text.endsWith(tag.slice(0, length))) return length
  }
  return 0
}

/// A filter for one stream.
export function createThinkFilter(): ThinkFilter {
  let pending = ''
  let inside = false
  return {
    push(chunk) {
      pending += chunk
      const split = { visible: '', think: '' }
      for (;;) {
        const tag = inside ? CLOSE_TAG : OPEN_TAG
        const target = inside ? 'think' : 'visible'
        const at = pending.indexOf(tag)
        if (at >= 0) {
          split[target] += pending.slice(0, at)
          pending = pending.slice(at + tag.length)
          inside = !inside
          continue
        }
        const held = partialTagSuffix(pending, tag)
        split[target] += pending.slice(0, pending.length - held)
        pending = pending.slice(pending.length - held)
        return split
      }
    },
    flush() {
      const split = inside ? { visible: '', think: pending } : { visible: pending, think: '' }
      pending = ''
      inside = false
      return split
    },
  }
}
