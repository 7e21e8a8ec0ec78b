/// The start-up chain's steps as this build has them. Steps whose subsystem is not built yet stand in
/// below, each saying what it does meanwhile.
import { vaultClearResetFlag, vaultResetPending, vaultScan } from '../data/vaultBridge'
import type { StartupSteps } from './startupChain'

// FIXME: The vault reconciliation is not built yet, so a pending reset (after a switch to another
// vault) cannot empty the database copy. Failing keeps the reset flag, and the reset runs at the first
// start that can carry it out.
async function resetDerivedTables(): Promise<void> {
  throw new Error('저장소 전환 리셋을 아직 실행할 수 없습니다')
}

// FIXME: The vault reconciliation is not built yet; until it is, there is no first export.
async function ensureVaultExported(): Promise<boolean> {
  return false
}

// FIXME: The vault reconciliation is not built yet. Until it is, this runs only its first step, the
// scan, so that an unreachable vault fails the chain as it will then.
async function reconcileVault(): Promise<void> {
  await vaultScan()
}

// FIXME: Folder summaries are not built yet; there are no pending jobs to resume.
async function resumePendingFolderSummaries(): Promise<void> {}

// FIXME: The page's vault watch is not built yet; outside changes wait for the next start.
async function startVaultWatch(): Promise<void> {}

// FIXME: Sync is not built yet; it stays off.
async function startSync(): Promise<void> {}

// FIXME: The company account's user report is not built yet.
function startQorUserSyncReporting(): () => void {
  return () => undefined
}

export const STARTUP_STEPS: StartupSteps = {
  vaultResetPending,
  resetDerivedTables,
  vaultClearResetFlag,
  ensureVaultExported,
  reconcileVault,
  resumePendingFolderSummaries,
  startVaultWatch,
  startSync,
  startQorUserSyncReporting,
}
