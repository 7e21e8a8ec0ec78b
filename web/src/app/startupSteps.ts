/// The start-up chain's steps as this build has them.
import { resumePendingFolderSummaries } from '../ai/folderSummary/folderSummaries'
import { ensureVaultExported } from '../data/reconcile/firstExport'
import { reconcileVault } from '../data/reconcile/reconcileVault'
import { resetDerivedTables } from '../data/reconcile/resetDerived'
import { startSync } from '../data/sync/syncEngine'
import { databaseRebuildNotice, vaultClearResetFlag, vaultResetPending } from '../data/vaultBridge'
import { startQorUserSyncReporting } from '../integrations/company/qorUserReport'
import { startVaultWatch as startWatch } from '../data/vaultWatch'
import type { StartupSteps } from './startupChain'

/// The chain only needs the watch running; its unsubscribe function stays with the watch.
async function startVaultWatch(): Promise<void> {
  await startWatch()
}


export const STARTUP_STEPS: StartupSteps = {
  vaultResetPending,
  databaseRebuildNotice,
  resetDerivedTables,
  vaultClearResetFlag,
  ensureVaultExported,
  reconcileVault,
  resumePendingFolderSummaries,
  startVaultWatch,
  startSync,
  startQorUserSyncReporting: () => startQorUserSyncReporting(),
}
