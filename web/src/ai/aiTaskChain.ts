/// One queue for background AI work, so at most one such request is in flight at a time.

let chain: Promise<unknown> = Promise.resolve()

/// Runs the task after every task queued before it has settled, whatever their outcome; answers the
/// task's own promise, failure included.
export function runAiTask<T>(task: () => Promise<T>): Promise<T> {
  const result = chain.then(task, task)
  chain = result.catch(() => undefined)
  return result
}
