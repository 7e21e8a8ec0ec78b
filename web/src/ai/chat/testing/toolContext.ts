/// A Tool context for tests of single tools: records progress lines, card updates and background
/// jobs, and answers confirmations as told.
import type { ToolContext } from '../chatTool'

export interface RecordingContext extends ToolContext {
  progress: (string | null)[]
  cardUpdates: { digestId: string; patch: Record<string, unknown> }[]
  background: Promise<unknown>[]
}

/// A fresh context, so the turn's marks start empty.
export function makeToolContext(userText = '', approve = true): RecordingContext {
  const ctx: RecordingContext = {
    userText,
    progress: [],
    cardUpdates: [],
    background: [],
    onProgress: (text) => ctx.progress.push(text),
    confirm: async () => approve,
    onCardUpdate: (digestId, patch) => ctx.cardUpdates.push({ digestId, patch }),
    trackBackground: (job) => ctx.background.push(job),
  }
  return ctx
}
