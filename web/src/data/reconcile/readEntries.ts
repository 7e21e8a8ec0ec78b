/// Reads vault files in one call, falling back to one call per file when the batch fails, so that
/// one unreadable file (not UTF-8, no permission) costs only itself.
import { vaultReadEntries, type VaultFile } from '../vaultBridge'

/// The entries in path order: a file, null when it is gone, or undefined when it could not be read
/// (logged and skipped; it is read again when it changes or at the next start).
export async function readEntriesSkippingBad(rels: string[]): Promise<(VaultFile | null | undefined)[]> {
  try {
    return await vaultReadEntries(rels)
  } catch (batchError) {
    if (rels.length <= 1) return reportUnreadable(rels, batchError)
  }
  const out: (VaultFile | null | undefined)[] = []
  for (const rel of rels) {
    try {
      out.push((await vaultReadEntries([rel]))[0])
    } catch (error) {
      out.push(...reportUnreadable([rel], error))
    }
  }
  return out
}

function reportUnreadable(rels: string[], error: unknown): undefined[] {
  for (const rel of rels) console.warn(`[vault] 읽을 수 없는 파일 건너뜀: ${rel}`, error)
  return rels.map(() => undefined)
}
