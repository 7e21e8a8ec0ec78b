/// How the engine treats a path: text files travel as UTF-8, attachments as bytes once, anything
/// else stays on the device. Virtual paths ("$settings/app.json") take their own road.
import type { SyncStateRow } from './syncState'

export type SyncFileClass = 'text' | 'binary' | 'unsupported'

export function isVirtualRel(rel: string): boolean {
  return rel.startsWith('$')
}

export function classifyFile(rel: string): SyncFileClass {
  if (isVirtualRel(rel)) return 'unsupported'
  if (rel.endsWith('.md') || rel.endsWith('.json')) return 'text'
  if (rel.startsWith('attachments/')) return 'binary'
  return 'unsupported'
}

/// The stored hash of an attachment: it is compared by size alone, and sent only once.
export function binaryHash(size: number): string {
  return `bin:${size}`
}

/// The time to send for a file: after the deletion it revives, when its state says deleted.
export function recreateUpdatedMs(state: SyncStateRow | undefined, fileMs: number): number {
  if (state?.deleted) return Math.max(fileMs, state.remote_updated_ms + 1)
  return fileMs
}

/// The later of now on the server's clock and just after the agreed remote version.
export function timeAfterRemote(now: number, state: SyncStateRow | undefined): number {
  return Math.max(now, (state?.remote_updated_ms ?? 0) + 1)
}
