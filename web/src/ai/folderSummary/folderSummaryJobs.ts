/// The folder summary job table: one row per folder, its state and a generation that every new
/// request increments, so an older run can neither claim nor complete a newer request.
import { getDb } from '../../data/db'

export type JobState = 'pending' | 'generating' | 'ready'

export interface FolderSummaryJob {
  project_id: number
  state: JobState
  requested_at_ms: number
  generation: number
}

/// Records a request in the given state: a new generation, and a request time that always grows.
export async function upsertJob(folderId: number, state: JobState, now: number = Date.now()): Promise<FolderSummaryJob> {
  const db = await getDb()
  await db.execute(
    'INSERT INTO folder_summary_jobs (project_id, state, requested_at_ms, generation) VALUES (?, ?, ?, 1) ' +
      'ON CONFLICT(project_id) DO UPDATE SET state = excluded.state, ' +
      'requested_at_ms = CASE WHEN requested_at_ms >= excluded.requested_at_ms THEN requested_at_ms + 1 ELSE excluded.requested_at_ms END, ' +
      'generation = generation + 1',
    [folderId, state, now],
  )
  const job = await readJob(folderId)
  if (!job) throw new Error(`Folder summary job ${folderId} not found`)
  return job
}

export async function readJob(folderId: number): Promise<FolderSummaryJob | null> {
  const db = await getDb()
  const [row] = await db.select<FolderSummaryJob>('SELECT project_id, state, requested_at_ms, generation FROM folder_summary_jobs WHERE project_id = ?', [folderId])
  return row ?? null
}

/// Unfinished jobs of folders that still exist.
export async function unfinishedJobs(): Promise<FolderSummaryJob[]> {
  const db = await getDb()
  return db.select<FolderSummaryJob>(
    'SELECT j.project_id, j.state, j.requested_at_ms, j.generation FROM folder_summary_jobs j JOIN projects p ON p.id = j.project_id ' +
      "WHERE j.state IN ('pending', 'generating') ORDER BY j.project_id",
  )
}

/// Marks the job generating when it is still this generation's; false means a newer request exists.
export async function claimJob(folderId: number, generation: number): Promise<boolean> {
  const db = await getDb()
  const result = await db.execute(
    "UPDATE folder_summary_jobs SET state = 'generating' WHERE project_id = ? AND generation = ? AND state IN ('pending', 'generating')",
    [folderId, generation],
  )
  return result.rowsAffected > 0
}

/// Ends this generation's run in the given state; a newer request keeps its own state.
export async function completeJob(folderId: number, generation: number, state: 'ready' | 'pending' = 'ready'): Promise<void> {
  const db = await getDb()
  await db.execute("UPDATE folder_summary_jobs SET state = ? WHERE project_id = ? AND generation = ? AND state = 'generating'", [state, folderId, generation])
}
