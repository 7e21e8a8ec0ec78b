/// The folder chains that card files were last written under, kept per database handle until a
/// statement that writes the folder table has been answered.
import type { Database } from '../host/sql'

// Any statement that may change a folder row or the table itself. Reads of `projects` and writes of
// other tables (`project_items` among them) keep the chains.
const WRITES_FOLDERS = /\b(?:INTO|UPDATE(?:\s+OR\s+\w+)?|DELETE\s+FROM|TABLE)\s+(?:main\s*\.\s*)?["`[]?projects\b/i

export interface FolderChains {
  /// The chain text last read for the folder, or undefined when it may have changed since.
  get(projectId: number): string | undefined
  /// Changes at every folder write; a chain read while it held one value is stored only with it.
  readonly generation: number
  /// Keeps the chain read for the folder unless a folder write was answered since `generation` was taken.
  remember(projectId: number, chain: string, generation: number): void
}

const byHandle = new WeakMap<Database, FolderChains>()

/// The chains of the handle; the first call starts watching its statements.
export function folderChains(db: Database): FolderChains {
  let chains = byHandle.get(db)
  if (!chains) {
    const known = new Map<number, string>()
    let generation = 0
    db.onStatement((query) => {
      if (!WRITES_FOLDERS.test(query)) return
      generation++
      known.clear()
    })
    chains = {
      get: (projectId) => known.get(projectId),
      get generation() {
        return generation
      },
      remember(projectId, chain, since) {
        if (since === generation) known.set(projectId, chain)
      },
    }
    byHandle.set(db, chains)
  }
  return chains
}
