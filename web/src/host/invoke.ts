/// The shell's bridge as the page sees it. Only this folder touches `window.__ORVANE__`.

export type InvokeArgs = Record<string, unknown> | ArrayBuffer | Uint8Array
export interface InvokeOptions {
  headers?: Record<string, string>
}

/// One event as the bridge hands it to a listener.
export interface ShellEvent<T = unknown> {
  event: string
  id: number
  payload: T
}

/// What the shell's bridge script (or the fake bridge of the tests) puts on `window.__ORVANE__`.
export interface ShellBridge {
  invoke(cmd: string, payload?: InvokeArgs, options?: InvokeOptions): Promise<unknown>
  /// Resolves to the listener's id once events can reach it.
  listen(event: string, handler: (event: ShellEvent) => void): Promise<number>
  unlisten(event: string, id: number): Promise<void>
  convertFileSrc(path: string): string
}

/// The rejection of every bridge call made outside the shell.
export const NO_BRIDGE = 'shell bridge is not available'

declare global {
  interface Window {
    __ORVANE__?: ShellBridge
  }
}

/// The bridge object of the shell, or undefined outside the shell (dev server, tests).
export function shellBridge(): ShellBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__ORVANE__
}

/// The code of a failure whose thing (a file, a row) does not exist.
export const NOT_FOUND = 'not_found'
/// The code of a failure to read a folder as a file.
export const NOT_A_FILE = 'not_a_file'

/// A shell failure that names its kind beside its text, so the page tells failures apart by code and
/// never by their (Korean) wording. Shown and logged like the plain failure strings.
export class ShellError extends Error {
  readonly code: string
  constructor(message: string, code: string) {
    super(message)
    this.name = 'ShellError'
    this.code = code
  }
  override toString(): string {
    return this.message
  }
}

/// The failure's code, or undefined for a failure that carries none.
export function shellErrorCode(error: unknown): string | undefined {
  return error instanceof ShellError ? error.code : undefined
}

// The shell answers a coded failure as {message, code}, every other one as its text.
function codedFailure(reason: unknown): unknown {
  if (reason === null || typeof reason !== 'object') return reason
  const { message, code } = reason as { message?: unknown; code?: unknown }
  return typeof message === 'string' && typeof code === 'string' ? new ShellError(message, code) : reason
}

/// Calls a shell command. Resolves with the parsed JSON answer (null for none) or an ArrayBuffer for a
/// raw answer; rejects with the shell's error string, or a `ShellError` for a failure with a code.
export function invoke<T = unknown>(cmd: string, payload?: InvokeArgs, options?: InvokeOptions): Promise<T> {
  const bridge = shellBridge()
  if (!bridge) return Promise.reject(NO_BRIDGE)
  return (bridge.invoke(cmd, payload, options) as Promise<T>).then(undefined, (reason: unknown) => {
    throw codedFailure(reason)
  })
}
