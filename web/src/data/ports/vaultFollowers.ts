/// The page's work that follows the vault folder: its vault watch and sync. A change of the vault's
/// location pauses both; the watch and sync modules provide their start and stop at boot.
import { createPort } from './port'

export interface FollowerControl {
  /// Resolves once the work has stopped (sync waits for its running task).
  stop(): Promise<void> | void
  /// Starts the work again from the current settings.
  start(): Promise<unknown> | unknown
}

const IDLE: FollowerControl = { stop: () => undefined, start: () => undefined }

export const vaultWatchControl = createPort<FollowerControl>(IDLE)
export const syncControl = createPort<FollowerControl>(IDLE)

/// Stops sync (awaited), then the vault watch. Resolves to the function that starts both again, in
/// the boot's order (watch, then sync); a failure to start one is logged and does not stop the other.
/// When a stop fails, both are started again and the failure is passed on.
export async function pauseVaultFollowers(): Promise<() => Promise<void>> {
  const sync = syncControl.current
  const watch = vaultWatchControl.current
  const resume = async () => {
    for (const [name, control] of [['watch', watch], ['sync', sync]] as const) {
      try {
        await control.start()
      } catch (error) {
        console.error(`[vault] ${name} 재시작 실패:`, error)
      }
    }
  }
  try {
    await sync.stop()
    await watch.stop()
  } catch (error) {
    await resume()
    throw error
  }
  return resume
}
