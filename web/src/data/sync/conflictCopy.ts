/// Keeping the version of a card that sync is about to replace, when it holds work the other side
/// never saw: it becomes a new card beside the original, titled with " (충돌 사본)". Peers receive it as
/// an ordinary new card file.
import { classifyRel } from '../reconcile/fileClass'
import { vaultWriteUnmarked } from '../vaultBridge'
import { parseItemFile, serializeItemFile, VaultFormatError } from '../vaultFiles'
import { itemFileName, newUid, sha256Hex } from '../vaultNames'
import type { SyncStateRow } from './syncState'

export const CONFLICT_COPY_SUFFIX = ' (충돌 사본)'

// A copy sits a little below and right of the original, so that both show on the board.
const COPY_OFFSET = 24

/// True when `losing`, about to be replaced by `winning`, must be kept first: the path is a card file
/// with an agreement, the losing text is not the agreed one (it changed since) and differs from the
/// winner. Without an agreement nothing was ever shared, so nothing is lost.
export function needsConflictCopy(rel: string, state: SyncStateRow | undefined, losing: string, winning: string): boolean {
  if (!state || classifyRel(rel) !== 'item' || losing === winning) return false
  return sha256Hex(losing) !== state.last_synced_hash
}

/// The path, title and text of the copy of a card file: a new uid, the title with the suffix, the same
/// folder. Null when the text is not a readable card file.
export function conflictCopyFile(rel: string, text: string, uid = newUid()): { rel: string; title: string; text: string } | null {
  let card: ReturnType<typeof parseItemFile>
  try {
    card = parseItemFile(text)
  } catch (error) {
    if (error instanceof VaultFormatError) return null
    throw error
  }
  const title = card.front.title + CONFLICT_COPY_SUFFIX
  const layout = card.front.layout && { ...card.front.layout }
  if (layout?.x !== undefined) layout.x += COPY_OFFSET
  if (layout?.y !== undefined) layout.y += COPY_OFFSET
  const folder = rel.slice(0, rel.lastIndexOf('/') + 1)
  return { rel: folder + itemFileName(title, uid), title, text: serializeItemFile({ ...card.front, id: uid, title, layout }, card.body) }
}

const keptTitles: string[] = []
const listeners = new Set<(titles: string[]) => void>()

/// Writes the copy without a self-write mark, so that the vault watch imports it and the engine
/// pushes it; gives its path, or null when the text is no card file.
export async function keepConflictCopy(rel: string, text: string): Promise<string | null> {
  const copy = conflictCopyFile(rel, text)
  if (!copy) return null
  await vaultWriteUnmarked(copy.rel, copy.text)
  keptTitles.push(copy.title)
  console.warn(`[sync] 동시에 수정된 카드의 덮어쓰인 내용을 사본으로 남겼습니다: ${rel} -> ${copy.rel}`)
  return copy.rel
}

/// Calls the listener with the titles of the copies each sync task kept; gives the unsubscribe.
export function onConflictCopies(listener: (titles: string[]) => void): () => void {
  listeners.add(listener)
  return () => listeners.delete(listener)
}

/// Tells the listeners once about every copy kept since the last call; the engine calls it after each task.
export function announceConflictCopies(): void {
  if (keptTitles.length === 0) return
  const titles = keptTitles.splice(0)
  for (const listener of listeners) listener(titles)
}

/// The text the workspace shows once for the copies of one sync task.
export function conflictCopyNotice(titles: string[]): string {
  return titles.length === 1
    ? `다른 기기와 동시에 수정되어, 덮어쓰인 내용을 "${titles[0]}" 카드로 남겼습니다`
    : `다른 기기와 동시에 수정된 카드 ${titles.length}개의 덮어쓰인 내용을 "(충돌 사본)" 카드로 남겼습니다`
}
