/// The one error that means "the user stopped this", which callers never show as a failure.

/// An error named "AbortError" with the message "aborted".
export function abortError(): Error {
  if (typeof DOMException === 'function') return new DOMException('aborted', 'AbortError')
  const error = new Error('aborted')
  error.name = 'AbortError'
  return error
}

/// True for any abort, whether ours, the gateway's or the platform's.
export function isAbortError(error: unknown): boolean {
  return typeof error === 'object' && error !== null && (error as { name?: unknown }).name === 'AbortError'
}
