/// Rewrites the files of cards whose links changed, each in its own write-through step.
import { safeVault, writeItemFile } from '../vaultWriter'

export async function rewriteItemFiles(itemIds: Iterable<number>): Promise<void> {
  for (const id of new Set(itemIds)) await safeVault(() => writeItemFile(id))
}
