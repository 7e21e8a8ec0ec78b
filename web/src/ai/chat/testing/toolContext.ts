/// A Tool context for tests of single tools: records progress lines, data changes, confirmation
/// requests, card updates and background jobs, and answers confirmations from a queue.
import type { ConfirmRequest, ToolContext } from '../chatTool'

export interface RecordingContext extends ToolContext {
  progress: (string | null)[]
  dataChanges: number
  confirmations: ConfirmRequest[]
  /// The answers the next confirmations get, in order; one asked past the end fails the tool.
  answers: boolean[]
  cardUpdates: { digestId: string; patch: Record<string, unknown> }[]
  background: Promise<unknown>[]
}

/// A fresh context, so the turn's marks start empty.
export function makeToolContext(userText = '', answers: boolean[] = []): RecordingContext {
  const ctx: RecordingContext = {
    userText,
    progress: [],
    dataChanges: 0,
    confirmations: [],
    answers: [...answers],
    cardUpdates: [],
    background: [],
    onProgress: (text) => ctx.progress.push(text),
    onDataChanged: () => ctx.dataChanges++,
    confirm: async (request) => {
      ctx.confirmations.push(request)
      const answer = ctx.answers.shift()
      if (answer === undefined) throw new Error(`no answer queued for the confirmation "${request.title}"`)
      return answer
    },
    onCardUpdate: (digestId, patch) => ctx.cardUpdates.push({ digestId, patch }),
    trackBackground: (job) => ctx.background.push(job),
  }
  return ctx
}
