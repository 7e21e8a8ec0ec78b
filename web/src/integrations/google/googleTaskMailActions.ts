/// Google tasks and mail by intent: lists resolved by name, failures as Korean action errors.
import { taskDueDate, taskDueLiteral } from './eventTime'
import { archiveGmailMessage, getGmailSummary, markGmailRead, trashGmailMessage, type GmailSummary } from './gmailApi'
import {
  deleteGoogleTask,
  getGoogleTask,
  insertGoogleTask,
  listGoogleTaskLists,
  patchGoogleTask,
  type GoogleTask,
  type TaskPatch,
} from './googleTasksApi'
import { GoogleActionError, isGoneError, matchByName, toActionError, type NamedEntry } from './googleActionError'

export const DEFAULT_TASK_LIST: NamedEntry = { id: '@default', title: '기본 목록' }

export interface TaskActionResult {
  summary: string
  task: GoogleTask
}

/// The task list meant by a name or id; empty is the default list, without a request.
export async function resolveTaskList(name = ''): Promise<NamedEntry> {
  if (!name.trim()) return DEFAULT_TASK_LIST
  const lists = await listGoogleTaskLists()
  const found = matchByName(lists, name)
  if (found) return found
  throw new GoogleActionError(`'${name}' 할 일 목록을 찾을 수 없습니다. 사용 가능한 목록: ${lists.map((list) => list.title || list.id).join(', ')}`)
}

export function describeTask(task: GoogleTask): string {
  const due = taskDueDate(task.due)
  return (due ? `${due} 까지 · ` : '') + (task.title || '(제목 없음)') + (task.completed ? ' (완료)' : '')
}

export async function createTask(input: { title: string; notes?: string; due?: string; list?: string }): Promise<TaskActionResult> {
  const title = input.title.trim()
  if (!title) throw new GoogleActionError('할 일 제목이 비어 있습니다.')
  const list = await resolveTaskList(input.list)
  try {
    const due = input.due ? taskDueLiteral(input.due) : ''
    const task = await insertGoogleTask({ title, notes: input.notes, due: due || undefined, taskListId: list.id })
    return { summary: describeTask(task), task }
  } catch (error) {
    throw toActionError(error, '할 일 생성')
  }
}

export async function updateTask(change: { taskId: string; listId?: string } & TaskPatch): Promise<TaskActionResult> {
  const patch: TaskPatch = { title: change.title, notes: change.notes, completed: change.completed }
  // An empty or unreadable due clears the date.
  if (change.due !== undefined) patch.due = change.due ? taskDueLiteral(change.due) : ''
  try {
    const task = await patchGoogleTask(change.taskId, patch, change.listId ?? '@default')
    return { summary: describeTask(task), task }
  } catch (error) {
    throw toActionError(error, '할 일 수정')
  }
}

export async function deleteTask(taskId: string, listId = '@default'): Promise<void> {
  try {
    await deleteGoogleTask(taskId, listId)
  } catch (error) {
    if (!isGoneError(error)) throw toActionError(error, '할 일 삭제')
  }
}

async function asAction<T>(label: string, run: () => Promise<T>): Promise<T> {
  try {
    return await run()
  } catch (error) {
    throw toActionError(error, label)
  }
}

export const loadTask = (taskId: string, listId = '@default'): Promise<GoogleTask> => asAction('할 일 조회', () => getGoogleTask(taskId, listId))
/// The message's subject, sender and date, for asking the user before an action on it.
export const loadEmail = (id: string): Promise<GmailSummary> => asAction('메일 조회', () => getGmailSummary(id))
export const markEmailRead = (id: string): Promise<void> => asAction('읽음 처리', () => markGmailRead(id))
export const archiveEmail = (id: string): Promise<void> => asAction('메일 보관', () => archiveGmailMessage(id))

export async function trashEmail(id: string): Promise<void> {
  try {
    await trashGmailMessage(id)
  } catch (error) {
    if (!isGoneError(error)) throw toActionError(error, '휴지통 이동')
  }
}

export function describeEmail(mail: GmailSummary): string {
  return (mail.subject || '(제목 없음)') + (mail.from ? ` · ${mail.from}` : '')
}
