/// The page's background work that follows the vault: the page's vault watch and sync. A vault
/// location change pauses both; the watch and sync modules register their start and stop here.

export interface BackgroundWork {
  /// Resolves once the work has stopped (sync waits for its running task).
  stop(): Promise<void> | void
  /// Starts the work again from the current settings.
  start(): Promise<unknown> | unknown
}

export type BackgroundWorkName = 'vaultWatch' | 'sync'

const registered = new Map<BackgroundWorkName, BackgroundWork>()

/// Makes `work` pausable under its name, replacing an earlier registration.
export function registerBackgroundWork(name: BackgroundWorkName, work: BackgroundWork): void {
  registered.set(name, work)
}

/// Stops sync (awaited), then the vault watch. Resolves to the function that starts both again, in
/// the boot's order (watch, then sync); a failure to start one is logged and does not stop the other.
/// When a stop fails, both are started again and the failure is passed on.
export async function pauseBackgroundWork(): Promise<() => Promise<void>> {
  const sync = registered.get('sync')
  const watch = registered.get('vaultWatch')
  const resume = async () => {
    for (const [name, work] of [['vaultWatch', watch], ['sync', sync]] as const) {
      try {
        await work?.start()
      } catch (error) {
        console.error(`[vault] ${name} 재시작 실패:`, error)
      }
    }
  }
  try {
    await sync?.stop()
    await watch?.stop()
  } catch (error) {
    await resume()
    throw error
  }
  return resume
}

/// Forgets every registration; for tests.
export function resetBackgroundWorkForTests(): void {
  registered.clear()
}
