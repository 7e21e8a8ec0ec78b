/// Streamed reasoning shown at most once per animation frame, and only from the second frame that
/// carried some, so a short flash of reasoning before the answer never shows.
import { shouldShowLiveReasoning } from '../../ai/streamChat'

export interface LiveReasoning {
  push(text: string): void
  /// Forgets the text and a pending frame, and hides what was shown.
  clear(): void
}

const nextFrame = (callback: () => void): number =>
  typeof requestAnimationFrame === 'function' ? requestAnimationFrame(callback) : (setTimeout(callback, 16) as unknown as number)
const cancelFrame = (handle: number) =>
  typeof cancelAnimationFrame === 'function' ? cancelAnimationFrame(handle) : clearTimeout(handle)

export function createLiveReasoning(show: (text: string) => void): LiveReasoning {
  let buffer = ''
  let frames = 0
  let pending: number | null = null
  return {
    push(text) {
      buffer += text
      if (pending !== null) return
      pending = nextFrame(() => {
        pending = null
        frames++
        if (shouldShowLiveReasoning(frames)) show(buffer)
      })
    },
    clear() {
      if (pending !== null) cancelFrame(pending)
      pending = null
      buffer = ''
      frames = 0
      show('')
    },
  }
}
