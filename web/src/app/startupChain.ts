/// The start-up chain that brings vault, database, vault watch and sync into step after the root view
/// is on the screen.
import type { DatabaseRebuildNotice } from '../data/vaultBridge'
import type { StartupStatus } from '../ui/kit/startupStatus'

/// One operation per step, in the order the chain runs them.
export interface StartupSteps {
  vaultResetPending(): Promise<boolean>
  databaseRebuildNotice(): Promise<DatabaseRebuildNotice | null>
  resetDerivedTables(): Promise<void>
  vaultClearResetFlag(): Promise<void>
  ensureVaultExported(): Promise<unknown>
  /// Calls `release` once the vault's changes are in the database, at once when there are none.
  reconcileVault(release: () => void): Promise<void>
  resumePendingFolderSummaries(): Promise<void>
  startVaultWatch(): Promise<void>
  startSync(): Promise<void>
  /// Runs its reports in the background; its unsubscribe function is not kept.
  startQorUserSyncReporting(): unknown
}

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error)
}

/// Runs the steps strictly one after another. The first failure is logged, reported as "failed" and
/// ends the chain; the later steps do not run in this page load. A rebuild after a damaged database is
/// reported at once and with every later status. Never rejects.
export async function runStartupChain(steps: StartupSteps, reportPhase: (status: StartupStatus) => void): Promise<void> {
  let damaged: Pick<StartupStatus, 'damagedDatabase'> = {}
  const report = (status: StartupStatus) => reportPhase({ ...status, ...damaged })
  try {
    if (await steps.vaultResetPending()) {
      // Asked first: clearing the flag ends the notice.
      const rebuilt = await steps.databaseRebuildNotice()
      if (rebuilt) {
        damaged = { damagedDatabase: rebuilt.damaged_file }
        report({ phase: 'holding' })
      }
      await steps.resetDerivedTables()
      // Cleared only now, so that a reset interrupted half-way repeats at the next start.
      await steps.vaultClearResetFlag()
    }
    await steps.ensureVaultExported()
    let released = false
    const release = () => {
      if (released) return
      released = true
      report({ phase: 'released' })
    }
    await steps.reconcileVault(release)
    release()
    await steps.resumePendingFolderSummaries()
    await steps.startVaultWatch()
    await steps.startSync()
    steps.startQorUserSyncReporting()
    report({ phase: 'done' })
  } catch (error) {
    console.error('[vault] 동기화 초기화 실패:', error)
    report({ phase: 'failed', error: errorText(error) })
  }
}
