/// Reads of the first screen sent ahead of the view that shows them, beside the start-up chain, so
/// that the workspace shows at once when the chain lets it go.
import { sqlWriteMark } from '../host'

export interface EarlyRead<T> {
  /// Sends the read now, unless a database write of this page is on its way.
  start(): void
  /// The answer of the read sent by `start`, while this page has sent no database write since;
  /// otherwise, and from the second call on, a fresh read.
  take(): Promise<T>
}

export function earlyRead<T>(read: () => Promise<T>): EarlyRead<T> {
  let sent: { mark: number; answer: Promise<T> } | null = null
  return {
    start() {
      const mark = sqlWriteMark()
      if (!mark.quiet) return
      const answer = read()
      // Left untaken, a failure is nobody's to report.
      answer.catch(() => undefined)
      sent = { mark: mark.sent, answer }
    },
    take() {
      const early = sent
      sent = null
      if (!early || early.mark !== sqlWriteMark().sent) return read()
      return early.answer.catch(() => read())
    },
  }
}
