/// Reads of the first screen sent ahead of the view that shows them, beside the start-up chain, so
/// that the workspace shows at once when the chain lets it go.
import { sqlWriteMark, type Database } from '../host'

export interface EarlyRead<T> {
  /// Sends the read now, through `db` when given (see `openingDb`), unless a database write of this
  /// page is on its way. Resolves once the read sent is answered, at once when none was sent; never
  /// rejects.
  start(db?: Database): Promise<void>
  /// The answer of the read sent by `start`, while this page has sent no database write since;
  /// otherwise, and from the second call on, a fresh read.
  take(): Promise<T>
  /// The answer `take` would hand out, if it has already arrived; null otherwise. Takes nothing, so
  /// a view may draw it in its first frame and still `take` it, getting the same value.
  answered(): T | null
}

interface SentRead<T> {
  mark: number
  answer: Promise<T>
  /// Set once the answer has arrived.
  arrived?: { value: T }
}

/// `read` goes through the handle it is given, or through `getDb` when given none.
export function earlyRead<T>(read: (db?: Database) => Promise<T>): EarlyRead<T> {
  let sent: SentRead<T> | null = null
  return {
    start(db) {
      const mark = sqlWriteMark()
      if (!mark.quiet) return Promise.resolve()
      const answer = read(db)
      const entry: SentRead<T> = { mark: mark.sent, answer }
      sent = entry
      // Left untaken, a failure is nobody's to report.
      return answer.then(
        (value) => {
          entry.arrived = { value }
        },
        () => undefined,
      )
    },
    take() {
      const early = sent
      sent = null
      if (!early || early.mark !== sqlWriteMark().sent) return read()
      return early.answer.catch(() => read())
    },
    answered() {
      return sent?.arrived && sent.mark === sqlWriteMark().sent ? sent.arrived.value : null
    },
  }
}
