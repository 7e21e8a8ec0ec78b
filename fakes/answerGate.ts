// A gate a fake's answers wait at: a test closes it to hold answers back and opens it when it likes.

export interface AnswerGate {
  /** Closes the gate; the returned function opens it again. */
  hold(): () => void
  /** Resolves once the gate is open. */
  passed(): Promise<void>
}

export function answerGate(): AnswerGate {
  let closed: Promise<void> | null = null
  return {
    hold() {
      let open = () => undefined as void
      closed = new Promise<void>((resolve) => {
        open = () => {
          closed = null
          resolve()
        }
      })
      return open
    },
    passed: () => closed ?? Promise.resolve(),
  }
}
