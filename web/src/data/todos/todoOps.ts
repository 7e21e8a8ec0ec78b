/// The todo operations shared by the todo panel, the home calendar and the chat: the inbox's single
/// todos (free detail text) and folders' todo cards (checklists). Every write notifies the panel's
/// listeners.
import { api } from '../api'
import { checklistPatch, formatChecklistCompletedAt, parseChecklist, serializeChecklist, toggleChecklistItem, type ChecklistEntry } from '../checklist'
import { getDb } from '../db'
import { ensureInboxProject } from '../facade/inboxProject'
import { buildProjectPath, type FolderNode } from '../folderGraph'
import { getProjectById } from '../rows/queries'
import type { ItemObject } from '../rows/rowMappers'
import { INBOX_PROJECT_UID } from '../vaultNames'
import { notifyTodoPanelChanged } from './todoChanges'
import { composeEntryText, sortTodoItems, toCardView, type EntryInput, type SubmittedTodo, type TodoCardView } from './todoViews'

/// True for the inbox folder (or another system folder standing in for it) of a folder row.
export function isInboxFolderRow(folder: { system?: unknown; uid?: unknown }): boolean {
  return Boolean(folder.system) || folder.uid === INBOX_PROJECT_UID
}

/// True when the folder holds the inbox's single todos, whose detail is free text, not a checklist.
export async function isInboxFolder(folderId: number): Promise<boolean> {
  const folder = await getProjectById(folderId)
  return folder !== null && isInboxFolderRow(folder)
}

export interface TodoFolderEntry {
  id: number
  name: string
  path: string
}

function folderEntries(folders: { id: number; name: string; parent_id: number | null }[], ids: number[]): TodoFolderEntry[] {
  const graph = new Map<number, FolderNode>(folders.map((folder) => [folder.id, { name: folder.name, parent_id: folder.parent_id }]))
  return ids.map((id) => ({ id, name: graph.get(id)?.name ?? '', path: buildProjectPath(graph, id) }))
}

/// Non-system folders holding at least one open, visible todo, in sidebar order.
export async function listTodoFoldersWithRemaining(): Promise<TodoFolderEntry[]> {
  const db = await getDb()
  const folders = await db.select<{ id: number; name: string | null; parent_id: number | null }>(
    'SELECT id, name, parent_id FROM projects WHERE system = 0 AND (uid IS NULL OR uid <> ?) ORDER BY sort_order, id',
    [INBOX_PROJECT_UID],
  )
  const withTodos = new Set(
    (await db.select<{ project_id: number }>("SELECT DISTINCT project_id FROM project_items WHERE kind = 'todo' AND completed = 0 AND hidden = 0")).map(
      (row) => row.project_id,
    ),
  )
  const named = folders.map((folder) => ({ ...folder, name: folder.name ?? '' }))
  return folderEntries(named, named.filter((folder) => withTodos.has(folder.id)).map((folder) => folder.id))
}

/// Every active non-system folder, for the folder picker.
export async function listAllTodoFolders(): Promise<TodoFolderEntry[]> {
  const active = (await api.getProjects()).projects.filter((folder) => folder.status === 'active')
  return folderEntries(active, active.map((folder) => folder.id))
}

async function visibleTodos(folderId: number): Promise<ItemObject[]> {
  return (await api.getProjectItems(folderId)).items.filter((item) => item.kind === 'todo' && !item.hidden)
}

/// The folder's visible todos as rows, open and completed, each by due date and creation time; for
/// a list that builds the checklist views (`toCardView`) of only the cards it draws.
export async function listFolderTodoItems(folderId: number): Promise<{ open: ItemObject[]; done: ItemObject[] }> {
  const sorted = sortTodoItems(await visibleTodos(folderId))
  return { open: sorted.filter((item) => !item.completed), done: sorted.filter((item) => item.completed) }
}

/// The folder's visible todo cards as checklist views, open and completed.
export async function listFolderTodoCards(folderId: number): Promise<{ open: TodoCardView[]; done: TodoCardView[] }> {
  const { open, done } = await listFolderTodoItems(folderId)
  return { open: open.map(toCardView), done: done.map(toCardView) }
}

/// The inbox's visible todos, open and completed, each by due date and creation time.
export async function listInboxTodos(): Promise<{ open: ItemObject[]; done: ItemObject[] }> {
  return listFolderTodoItems((await ensureInboxProject()).id)
}

async function notified<T>(result: Promise<T>): Promise<T> {
  const value = await result
  notifyTodoPanelChanged()
  return value
}

export async function createInboxTodo(todo: SubmittedTodo): Promise<ItemObject> {
  const inbox = await ensureInboxProject()
  return notified(
    api.createProjectItem(inbox.id, { kind: 'todo', title: todo.title.trim(), content: todo.detail.trim(), due_date: todo.due, show_on_calendar: todo.showOnCalendar }),
  )
}

export async function updateInboxTodo(itemId: number, todo: SubmittedTodo): Promise<ItemObject> {
  return notified(api.updateProjectItem(itemId, { title: todo.title.trim(), content: todo.detail.trim(), due_date: todo.due, show_on_calendar: todo.showOnCalendar }))
}

export async function toggleInboxTodo(item: ItemObject): Promise<ItemObject> {
  return notified(api.updateProjectItem(item.id, { completed: !item.completed }))
}

export async function deleteInboxTodo(itemId: number): Promise<void> {
  return notified(api.deleteProjectItem(itemId))
}

export async function deleteFolderCard(itemId: number): Promise<void> {
  return notified(api.deleteProjectItem(itemId))
}

function newEntry(text: string, due: string | null): ChecklistEntry {
  const entry: ChecklistEntry = { checked: false, text, created: formatChecklistCompletedAt(new Date()) }
  if (due) entry.due = due
  return entry
}

export async function createFolderTodoCard(folderId: number, todo: SubmittedTodo): Promise<ItemObject> {
  const detail = todo.detail.trim()
  const content = detail ? serializeChecklist([newEntry(detail, todo.due)]) : ''
  return notified(
    api.createProjectItem(folderId, { kind: 'todo', title: todo.title.trim(), content, due_date: todo.due, show_on_calendar: todo.showOnCalendar }),
  )
}

/// The card's checklist; an inbox todo's content is free text and is never rewritten as checklist lines.
async function checklistOf(card: ItemObject): Promise<ChecklistEntry[]> {
  if (card.project_id === (await ensureInboxProject()).id) throw new RangeError('An inbox todo has no checklist')
  return parseChecklist(card.content)
}

async function saveChecklist(card: ItemObject, patch: { content: string; completed?: boolean }): Promise<ItemObject> {
  return notified(api.updateProjectItem(card.id, patch))
}

/// Puts a new open entry first and reopens the card.
export async function addItemToFolderCard(card: ItemObject, entry: EntryInput): Promise<ItemObject> {
  const entries = await checklistOf(card)
  return saveChecklist(card, checklistPatch([newEntry(composeEntryText(entry.title, entry.detail), entry.due), ...entries]))
}

/// Ticks or unticks the entry; the card is completed exactly when every entry is checked.
export async function toggleFolderCardItem(card: ItemObject, index: number): Promise<ItemObject> {
  const entries = toggleChecklistItem(await checklistOf(card), index)
  return saveChecklist(card, checklistPatch(entries))
}

export async function updateFolderCard(card: ItemObject, patch: { title: string; due: string | null; showOnCalendar: boolean }): Promise<ItemObject> {
  return notified(api.updateProjectItem(card.id, { title: patch.title.trim(), due_date: patch.due, show_on_calendar: patch.showOnCalendar }))
}

/// Rewrites the entry's text and due date; an index that no longer exists changes nothing.
export async function updateFolderCardItem(card: ItemObject, index: number, entry: EntryInput): Promise<ItemObject> {
  const entries = await checklistOf(card)
  if (index < 0 || index >= entries.length) return card
  const { due: _old, ...kept } = entries[index]
  const changed: ChecklistEntry = { ...kept, text: composeEntryText(entry.title, entry.detail) }
  if (entry.due) changed.due = entry.due
  return saveChecklist(card, { content: serializeChecklist(entries.map((current, i) => (i === index ? changed : current))) })
}

/// Removes the entry; an emptied card is open.
export async function deleteFolderCardItem(card: ItemObject, index: number): Promise<ItemObject> {
  const entries = await checklistOf(card)
  if (index < 0 || index >= entries.length) return card
  const rest = entries.filter((_entry, i) => i !== index)
  return saveChecklist(card, checklistPatch(rest))
}
