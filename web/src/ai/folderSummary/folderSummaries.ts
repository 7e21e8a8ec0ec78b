/// Folder summaries: each folder's AI profile regenerated one minute after its last change, one at a
/// time, surviving restarts through the job table, and stored as a side file in the vault.
import { getDb } from '../../data/db'
import { IS_SHELL } from '../../data/runtime'
import { vaultDelete, vaultReadEntries, vaultWrite } from '../../data/vaultBridge'
import { summaryRel } from '../../data/vaultNames'
import { msToRfc3339 } from '../../data/vaultTime'
import { isAiConfigured } from '../aiConfig'
import { runAiTask } from '../aiTaskChain'
import { chatJsonDetailed } from '../llmClient'
import { normalizeFolderProfile, parseFolderSummary, renderFolderSummary, type FolderSummaryFile } from './folderProfile'
import { buildFolderPromptText, FOLDER_SYSTEM } from './folderPrompt'
import { loadSnapshots, type FolderSnapshot } from './folderSnapshot'
import { claimJob, completeJob, readJob, unfinishedJobs, upsertJob, type FolderSummaryJob } from './folderSummaryJobs'

export const FOLDER_SUMMARY_DEBOUNCE_MS = 60_000
const PROFILE_MAX_TOKENS = 1200

/// "write-failed": the profile was generated but its file could not be written.
type Outcome = 'cached' | 'failed' | 'changed' | 'updated' | 'write-failed'

export interface RegenerateResult {
  selected: number
  attempted: number
  updated: number
  failed: number
}

export interface FolderSummaryInfo {
  projectId: number
  projectUid: string
  name: string
  path: string
  summary: FolderSummaryFile | null
  stale: boolean
  pending: boolean
  aiConfigured: boolean
}

const timers = new Map<number, { timer: ReturnType<typeof setTimeout>; generation: number }>()
const listeners = new Set<(folderId: number) => void>()

function notify(folderId: number): void {
  for (const listener of listeners) {
    try {
      listener(folderId)
    } catch (error) {
      console.warn('[folder-summary] listener failed:', error)
    }
  }
}

/// Calls the listener with the folder id after every job or summary change; answers the unsubscribe.
export function subscribeFolderSummary(listener: (folderId: number) => void): () => void {
  listeners.add(listener)
  return () => listeners.delete(listener)
}

async function readSummaries(snapshots: FolderSnapshot[]): Promise<Map<string, FolderSummaryFile>> {
  const summaries = new Map<string, FolderSummaryFile>()
  if (snapshots.length === 0) return summaries
  let files: Awaited<ReturnType<typeof vaultReadEntries>>
  try {
    files = await vaultReadEntries(snapshots.map((snapshot) => summaryRel(snapshot.uid)))
  } catch {
    return summaries
  }
  snapshots.forEach((snapshot, index) => {
    const parsed = parseFolderSummary(files[index]?.text)
    if (parsed) summaries.set(snapshot.uid, parsed)
  })
  return summaries
}

const isCurrent = (file: FolderSummaryFile | null | undefined, snapshot: FolderSnapshot) => file?.v === 2 && file.source_hash === snapshot.sourceHash

async function generateFolder(target: FolderSnapshot, all: FolderSnapshot[], summaries: Map<string, FolderSummaryFile>, force: boolean): Promise<Outcome> {
  try {
    if (!force && isCurrent(summaries.get(target.uid), target)) return 'cached'
    const answer = await chatJsonDetailed(FOLDER_SYSTEM, buildFolderPromptText(target, all, summaries), PROFILE_MAX_TOKENS)
    if (answer.error !== null || answer.data === null) return 'failed'
    const profile = normalizeFolderProfile(answer.data)
    if (!profile) return 'failed'
    const [again] = (await loadSnapshots([target.id])).filter((snapshot) => snapshot.id === target.id)
    // A change during the request has queued a newer job of its own.
    if (!again || again.sourceHash !== target.sourceHash) return 'changed'
    const file = {
      v: 2 as const, project: target.uid, name: target.name, path: target.path, updated: msToRfc3339(Date.now()),
      source_hash: target.sourceHash, workspace_hash: target.sourceHash, profile,
    }
    try {
      await vaultWrite(summaryRel(target.uid), renderFolderSummary(file))
    } catch (error) {
      console.warn('[folder-summary] 요약 파일 저장 실패:', error)
      return 'write-failed'
    }
    notify(target.id)
    return 'updated'
  } catch (error) {
    console.warn('[folder-summary] 생성 실패:', error)
    return 'failed'
  }
}

async function summarizeProject(folderId: number): Promise<Outcome> {
  if (!(await isAiConfigured())) return 'failed'
  const snapshots = await loadSnapshots([folderId])
  const target = snapshots.find((snapshot) => snapshot.id === folderId)
  if (!target) return 'failed'
  return generateFolder(target, snapshots, await readSummaries(snapshots), false)
}

// A file that could not be written leaves the job pending, so it is tried again rather than taken as done.
const finalState = (outcome: Outcome) => (outcome === 'write-failed' ? 'pending' : 'ready')

async function runScheduledJob(folderId: number, generation: number): Promise<void> {
  if (!(await claimJob(folderId, generation))) return
  notify(folderId)
  const outcome = await runAiTask(() => summarizeProject(folderId)).catch((): Outcome => 'failed')
  await completeJob(folderId, generation, finalState(outcome))
  notify(folderId)
}

function cancelTimer(folderId: number): void {
  const entry = timers.get(folderId)
  if (entry) clearTimeout(entry.timer)
  timers.delete(folderId)
}

function scheduleJob(job: FolderSummaryJob, delay?: number): void {
  const folderId = Number(job.project_id)
  const generation = Number(job.generation)
  cancelTimer(folderId)
  const wait = delay ?? Math.min(FOLDER_SUMMARY_DEBOUNCE_MS, Math.max(0, Number(job.requested_at_ms) + FOLDER_SUMMARY_DEBOUNCE_MS - Date.now()))
  const timer = setTimeout(() => {
    if (timers.get(folderId)?.generation === generation) timers.delete(folderId)
    void runScheduledJob(folderId, generation).catch((error) => console.warn('[folder-summary] 작업 실패:', error))
  }, wait)
  timers.set(folderId, { timer, generation })
  notify(folderId)
}

async function isSummarisable(folderId: number): Promise<boolean> {
  if (!IS_SHELL || !Number.isInteger(folderId) || folderId <= 0) return false
  const db = await getDb()
  const [row] = await db.select<{ system: number; uid: string | null }>('SELECT system, uid FROM projects WHERE id = ?', [folderId])
  return Boolean(row && !row.system)
}

/// Requests a refresh of the folder's profile a minute from now; every further request restarts the minute.
export async function queueFolderSummary(folderId: number): Promise<void> {
  if (!(await isSummarisable(folderId))) return
  scheduleJob(await upsertJob(folderId, 'pending'))
}

/// Requests a refresh unless the stored profile was made from the folder's current inputs.
export async function queueFolderSummaryIfStale(folderId: number): Promise<boolean> {
  if (!(await isSummarisable(folderId))) return false
  const snapshots = await loadSnapshots([folderId])
  const target = snapshots.find((snapshot) => snapshot.id === folderId)
  if (!target) return false
  if (isCurrent((await readSummaries([target])).get(target.uid), target)) return false
  await queueFolderSummary(folderId)
  return true
}

/// Re-arms the unfinished jobs at start-up: interrupted runs at once, waiting ones when their minute is over.
export async function resumePendingFolderSummaries(): Promise<void> {
  if (!IS_SHELL) return
  for (const job of await unfinishedJobs()) scheduleJob(job, job.state === 'generating' ? 0 : undefined)
}

/// Regenerates the folder's profile now, cached or not. Throws without AI or for a missing folder;
/// any other failure comes back counted in `failed`.
export async function regenerateFolderSummary(folderId: number): Promise<RegenerateResult> {
  if (!IS_SHELL) return { selected: folderId, attempted: 0, updated: 0, failed: 0 }
  if (!(await isAiConfigured())) throw new Error('AI 설정이 필요합니다')
  cancelTimer(folderId)
  const job = await upsertJob(folderId, 'generating')
  notify(folderId)
  let outcome: Outcome = 'failed'
  try {
    const snapshots = await loadSnapshots([folderId])
    const target = snapshots.find((snapshot) => snapshot.id === folderId)
    if (!target) throw new Error('폴더를 찾을 수 없습니다')
    const summaries = await readSummaries(snapshots)
    outcome = await runAiTask(() => generateFolder(target, snapshots, summaries, true))
  } finally {
    await completeJob(folderId, job.generation, finalState(outcome))
    notify(folderId)
  }
  const updated = outcome === 'updated' ? 1 : 0
  return { selected: folderId, attempted: 1, updated, failed: 1 - updated }
}

/// What the folder information dialog shows; null for a folder that is gone or never summarised.
export async function getFolderSummaryInfo(folderId: number): Promise<FolderSummaryInfo | null> {
  const snapshots = await loadSnapshots([folderId])
  const target = snapshots.find((snapshot) => snapshot.id === folderId)
  if (!target) return null
  const [job, summaries, aiConfigured] = await Promise.all([readJob(folderId), readSummaries([target]), isAiConfigured()])
  const summary = summaries.get(target.uid) ?? null
  return {
    projectId: folderId,
    projectUid: target.uid,
    name: target.name,
    path: target.path,
    summary,
    stale: !isCurrent(summary, target),
    pending: job?.state === 'pending' || job?.state === 'generating',
    aiConfigured,
  }
}

/// Deletes the summary files of deleted folders; failures are ignored.
export async function deleteFolderSummaries(folderUids: string[]): Promise<void> {
  for (const uid of folderUids) await vaultDelete(summaryRel(uid)).catch(() => undefined)
}

/// Cancels every timer; for tests.
export function resetFolderSummariesForTests(): void {
  for (const id of [...timers.keys()]) cancelTimer(id)
  listeners.clear()
}
