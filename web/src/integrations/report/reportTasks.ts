/// The tasks finished on a day, for the daily report: this application's todos and checklist lines
/// together with Google's tasks.
import { itemDisplayLabel, parseChecklist } from '../../data/checklist'
import { getDb } from '../../data/db'
import { buildProjectPath, type FolderNode } from '../../data/folderGraph'
import { mapItemRow, type ItemObject } from '../../data/rows/rowMappers'
import { dbTimeToRfc3339 } from '../../data/vaultTime'
import { INBOX_PROJECT_UID } from '../../data/vaultNames'
import { fetchTodayTasks, isTodayTimestamp, type TodayTaskEntry } from '../google/todaySources'

export interface FolderRecord {
  id: number
  uid: string
  name: string
  parent_id: number | null
}

export interface ReportTasks {
  items: TodayTaskEntry[]
  failures: { source: TodayTaskEntry['source']; message: string }[]
}

const APP_SOURCE = '앱 할일'
const GOOGLE_SOURCE = '구글 할일'

/// The application's tasks completed on the day: global todos as a whole, other todos line by line.
export function appTasksCompletedToday(items: readonly ItemObject[], folders: readonly FolderRecord[], day: Date): TodayTaskEntry[] {
  const byId = new Map<number, FolderRecord>(folders.map((folder) => [folder.id, folder]))
  const graph = new Map<number, FolderNode>(folders.map((folder) => [folder.id, { name: folder.name, parent_id: folder.parent_id }]))
  const entries: TodayTaskEntry[] = []
  for (const item of items) {
    const folder = byId.get(item.project_id)
    if (!folder || item.kind !== 'todo' || item.hidden) continue
    if (folder.uid === INBOX_PROJECT_UID) {
      const completedAt = dbTimeToRfc3339(item.completed_at)
      if (item.completed && completedAt && isTodayTimestamp(completedAt, day)) {
        entries.push({
          key: `app:${item.uid}`,
          source: APP_SOURCE,
          title: itemDisplayLabel(item),
          listTitle: '전역 할일',
          notes: item.content,
          due: item.due_date ?? '',
          completedAt,
        })
      }
      continue
    }
    parseChecklist(item.content).forEach((line, index) => {
      if (!line.checked || !line.completedAt || !isTodayTimestamp(line.completedAt, day)) return
      const [first, ...rest] = line.text.split('\n')
      entries.push({
        key: `app:${item.uid}:${index}`,
        source: APP_SOURCE,
        title: first.trim() || '(제목 없음)',
        listTitle: `${buildProjectPath(graph, folder.id)} / ${itemDisplayLabel(item)}`,
        notes: rest.join('\n'),
        due: line.due ?? item.due_date ?? '',
        completedAt: line.completedAt,
      })
    })
  }
  return entries
}

export async function fetchTodayAppTasks(day: Date): Promise<TodayTaskEntry[]> {
  const db = await getDb()
  const [rows, folders] = await Promise.all([
    db.select("SELECT * FROM project_items WHERE kind = 'todo' AND hidden = 0"),
    db.select<FolderRecord>('SELECT id, uid, name, parent_id FROM projects'),
  ])
  return appTasksCompletedToday(rows.map(mapItemRow), folders, day)
}

const completionTime = (entry: TodayTaskEntry) => {
  const at = Date.parse(entry.completedAt)
  return Number.isNaN(at) ? -Infinity : at
}

/// Both sources at once; a source that fails becomes a failure beside the other's items.
export async function fetchTodayReportTasks(day: Date = new Date()): Promise<ReportTasks> {
  const sources = [
    { source: GOOGLE_SOURCE, run: fetchTodayTasks(day) },
    { source: APP_SOURCE, run: fetchTodayAppTasks(day) },
  ] as const
  const outcomes = await Promise.allSettled(sources.map((entry) => entry.run))
  const result: ReportTasks = { items: [], failures: [] }
  outcomes.forEach((outcome, index) => {
    if (outcome.status === 'fulfilled') result.items.push(...outcome.value)
    else {
      const reason: unknown = outcome.reason
      result.failures.push({ source: sources[index].source, message: reason instanceof Error ? reason.message : String(reason) })
    }
  })
  result.items.sort((a, b) => completionTime(b) - completionTime(a) || a.key.localeCompare(b.key))
  return result
}
