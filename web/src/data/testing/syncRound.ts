/// One device's turn in a multi-device sync test: what the engine does on a start (a pull, a push of
/// the paths whose local version won, a full push), then what the vault watch would import.
import { pullOnce } from '../sync/pullPass'
import { pushOnce } from '../sync/pushPass'
import type { SyncPassContext } from '../sync/syncContext'
import { reconcileVault } from '../reconcile/reconcileVault'
import type { TestDevice, TestDevices } from './syncDevices'

/// With `killAfter`, the page dies at that command of the round (see `TestDevices.killAfter`).
export async function syncRound(env: TestDevices, device: TestDevice, ctx: SyncPassContext, killAfter?: number): Promise<void> {
  env.use(device)
  if (killAfter !== undefined) env.killAfter(killAfter)
  const pushBack = await pullOnce(ctx)
  if (pushBack.length > 0) await pushOnce(ctx, pushBack)
  await pushOnce(ctx)
  await reconcileVault()
}
