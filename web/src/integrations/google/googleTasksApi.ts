/// Google Tasks v1: task lists and tasks as the application's plain records.
import { TASKS_BASE } from './googleConfig'
import { googleApi, pathId, queryOf } from './googleApi'

export interface GoogleTask {
  id: string
  title: string
  notes: string
  due: string
  updated: string
  completed: boolean
  completedAt: string
  listId: string
}

export interface GoogleTaskList {
  id: string
  title: string
}

interface TaskResource {
  id?: string
  title?: string
  notes?: string
  due?: string
  updated?: string
  status?: string
  completed?: string
}

/// The record of a task resource of the list `listId`; null without an id.
export function normalizeTask(resource: TaskResource, listId: string): GoogleTask | null {
  if (!resource.id) return null
  return {
    id: resource.id,
    title: resource.title ?? '',
    notes: resource.notes ?? '',
    due: resource.due ?? '',
    updated: resource.updated ?? '',
    completed: resource.status === 'completed',
    completedAt: resource.completed ?? '',
    listId,
  }
}

const tasksPath = (listId: string) => `${TASKS_BASE}/lists/${pathId(listId)}/tasks`
const taskPath = (taskId: string, listId: string) => `${tasksPath(listId)}/${pathId(taskId)}`

export async function listGoogleTaskLists(): Promise<GoogleTaskList[]> {
  const answer = await googleApi<{ items?: { id?: string; title?: string }[] }>(`${TASKS_BASE}/users/@me/lists`)
  return (answer.items ?? []).flatMap((item) => (item.id ? [{ id: item.id, title: item.title ?? '' }] : []))
}

export interface TaskQuery {
  taskListId?: string
  maxResults?: number
  showCompleted?: boolean
  showHidden?: boolean
  updatedMin?: string
  dueMin?: string
  dueMax?: string
}

export async function listGoogleTasks(query: TaskQuery = {}): Promise<GoogleTask[]> {
  const listId = query.taskListId ?? '@default'
  const fields: [string, string | number][] = [
    ['maxResults', query.maxResults ?? 100],
    ['showCompleted', query.showCompleted ? 'true' : 'false'],
  ]
  if (query.showHidden) fields.push(['showHidden', 'true'])
  if (query.updatedMin) fields.push(['updatedMin', query.updatedMin])
  if (query.dueMin) fields.push(['dueMin', query.dueMin])
  if (query.dueMax) fields.push(['dueMax', query.dueMax])
  const answer = await googleApi<{ items?: TaskResource[] }>(tasksPath(listId) + queryOf(fields))
  return (answer.items ?? []).flatMap((item) => normalizeTask(item, listId) ?? [])
}

export async function insertGoogleTask(task: { title: string; notes?: string; due?: string; taskListId?: string }): Promise<GoogleTask> {
  const listId = task.taskListId ?? '@default'
  const body: Record<string, string> = { title: task.title }
  if (task.notes) body.notes = task.notes
  if (task.due) body.due = task.due
  return normalizeTask(await googleApi<TaskResource>(tasksPath(listId), { method: 'POST', json: body }), listId)!
}

export async function getGoogleTask(taskId: string, listId = '@default'): Promise<GoogleTask> {
  return normalizeTask(await googleApi<TaskResource>(taskPath(taskId, listId)), listId)!
}

export interface TaskPatch {
  title?: string
  notes?: string
  due?: string
  completed?: boolean
}

/// Only the fields the patch holds; an empty due clears it (JSON null).
export function taskPatchBody(patch: TaskPatch): Record<string, unknown> {
  const body: Record<string, unknown> = {}
  if (patch.title !== undefined) body.title = patch.title
  if (patch.notes !== undefined) body.notes = patch.notes
  if (patch.due !== undefined) body.due = patch.due === '' ? null : patch.due
  if (patch.completed !== undefined) body.status = patch.completed ? 'completed' : 'needsAction'
  return body
}

export async function patchGoogleTask(taskId: string, patch: TaskPatch, listId = '@default'): Promise<GoogleTask> {
  return normalizeTask(await googleApi<TaskResource>(taskPath(taskId, listId), { method: 'PATCH', json: taskPatchBody(patch) }), listId)!
}

export async function deleteGoogleTask(taskId: string, listId = '@default'): Promise<void> {
  await googleApi(taskPath(taskId, listId), { method: 'DELETE' })
}
