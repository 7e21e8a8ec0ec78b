/// Who wins when a folder or card file and its row disagree: the later update, the file on a tie.
import { dbTimeToMs, rfc3339ToMs } from '../vaultTime'

export function fileWins(fileUpdated: string | null | undefined, rowUpdatedAt: unknown): boolean {
  const fileMs = rfc3339ToMs(fileUpdated) ?? 0
  const rowMs = dbTimeToMs(typeof rowUpdatedAt === 'string' ? rowUpdatedAt : null) ?? 0
  return fileMs >= rowMs
}
