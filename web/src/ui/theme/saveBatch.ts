/// Setting changes that arrive close together, written in one update once they stop coming.

export type SettingsPatch = Record<string, string>

export interface SaveBatch {
  /// Merges the values into the pending write and restarts the quiet period.
  queue(values: SettingsPatch): void
  /// Writes the pending values, with `extra` on top, at once; nothing when both are empty.
  flush(extra?: SettingsPatch): Promise<void>
}

/// A batch that calls `write` `delayMs` after the last queued change; a failed write goes to `onError`.
export function createSaveBatch(
  write: (values: SettingsPatch) => Promise<unknown>,
  delayMs: number,
  onError: (error: unknown) => void,
): SaveBatch {
  let pending: SettingsPatch = {}
  let timer: ReturnType<typeof setTimeout> | undefined

  async function flush(extra: SettingsPatch = {}): Promise<void> {
    clearTimeout(timer)
    timer = undefined
    const values = { ...pending, ...extra }
    pending = {}
    if (Object.keys(values).length === 0) return
    try {
      await write(values)
    } catch (error) {
      onError(error)
    }
  }

  return {
    queue(values) {
      pending = { ...pending, ...values }
      clearTimeout(timer)
      timer = setTimeout(() => void flush(), delayMs)
    },
    flush,
  }
}
