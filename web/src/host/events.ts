/// Events between the shell and the page: "vault-changed", "stt-rt", "data-changed" and the rest.
import { invoke, NO_BRIDGE, shellBridge, type ShellEvent } from './invoke'

export type { ShellEvent }
export type EventHandler<T> = (event: ShellEvent<T>) => void
export type UnlistenFn = () => void

/// Calls handler for every event of that name, whether the shell or the page emitted it. Resolves,
/// once events can reach the handler, to the function that removes it; rejects outside the shell.
export async function listen<T = unknown>(event: string, handler: EventHandler<T>): Promise<UnlistenFn> {
  const bridge = shellBridge()
  if (!bridge) throw NO_BRIDGE
  const id = await bridge.listen(event, handler as EventHandler<unknown>)
  return () => {
    unlisten(event, id).catch((error: unknown) => console.warn('[bridge] unlisten failed', error))
  }
}

/// Removes the listener that `listen` registered under eventId. Its handler is called no more,
/// even before the promise settles.
export function unlisten(event: string, eventId: number): Promise<void> {
  const bridge = shellBridge()
  if (!bridge) return Promise.reject(NO_BRIDGE)
  return bridge.unlisten(event, eventId)
}

/// Sends an event through the shell to every listener of every page, this page's own included.
/// Resolves once the shell has taken it; listeners are called afterwards.
export function emit(event: string, payload?: unknown): Promise<void> {
  return invoke<void>('plugin:event|emit', { event, payload: payload ?? null })
}
