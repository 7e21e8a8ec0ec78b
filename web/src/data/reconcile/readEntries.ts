/// Reads vault files in one call. When the batch fails, each half is read on its own, down to single
/// files, so that one unreadable file (not UTF-8, no permission) costs only itself and a few calls.
import { vaultReadEntries, type VaultFile } from '../vaultBridge'

/// The entries in path order: a file, null when it is gone, or undefined when it could not be read
/// (logged and skipped; it is read again when it changes or at the next start).
export async function readEntriesSkippingBad(rels: string[]): Promise<(VaultFile | null | undefined)[]> {
  try {
    return await vaultReadEntries(rels)
  } catch (error) {
    if (rels.length <= 1) return reportUnreadable(rels, error)
  }
  const half = Math.ceil(rels.length / 2)
  return [...(await readEntriesSkippingBad(rels.slice(0, half))), ...(await readEntriesSkippingBad(rels.slice(half)))]
}

function reportUnreadable(rels: string[], error: unknown): undefined[] {
  for (const rel of rels) console.warn(`[vault] 읽을 수 없는 파일 건너뜀: ${rel}`, error)
  return rels.map(() => undefined)
}
