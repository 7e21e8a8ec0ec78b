import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { api, type ItemInput } from '../api'
import { ensureInboxProject } from '../facade/inboxProject'
import type { ItemObject } from '../rows/rowMappers'
import { useTestKit } from '../testing/testKit'
import { listCalendarTodos, loadCalendarTodo, moveCalendarTodo, TODO_CHANGED_MESSAGE, TODO_DUE_MOVED_MESSAGE } from './calendarTodos'
import { onTodoPanelChanged } from './todoChanges'
import {
  addItemToFolderCard,
  createFolderTodoCard,
  createInboxTodo,
  deleteFolderCardItem,
  listFolderTodoCards,
  listInboxTodos,
  listTodoFoldersWithRemaining,
  toggleFolderCardItem,
  updateFolderCardItem,
} from './todoOps'
import { compareByDueThenCreated } from './todoViews'

useTestKit()
let notices: number
let stopListening: () => void
const NOW = '2025-03-10T09:30:00'

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] })
  vi.setSystemTime(new Date(2025, 2, 10, 9, 30, 0))
  notices = 0
  stopListening = onTodoPanelChanged(() => notices++)
})
afterEach(() => {
  stopListening()
  vi.useRealTimers()
})

async function folderCard(content: string, completed = false): Promise<ItemObject> {
  const folder = await api.createProject({ name: 'Work' })
  return api.createProjectItem(folder.id, { kind: 'todo', title: 'Plan', content, completed })
}

const stored = async (item: ItemObject) => {
  const now = await api.getProjectItem(item.id)
  return `${now.completed ? 'done' : 'open'} | ${now.content}`
}

describe('folder card operations', () => {
  it.each<[string, string, boolean, (card: ItemObject) => Promise<unknown>, string]>([
    ['an entry added to a completed card goes first and reopens it', '- [x] a <!--done:2025-03-01T08:00:00-->', true,
      (card) => addItemToFolderCard(card, { title: ' b ', detail: ' more ', due: '2025-03-12' }),
      `open | - [ ] b <!--due:2025-03-12--> <!--created:${NOW}-->\n  more\n- [x] a <!--done:2025-03-01T08:00:00-->`],
    ['ticking the last open entry completes the card', '- [x] a\n- [ ] b', false,
      (card) => toggleFolderCardItem(card, 1),
      `done | - [x] a\n- [x] b <!--done:${NOW}-->`],
    ['unticking an entry of a completed card reopens it', '- [x] a <!--done:2025-03-01T08:00:00-->', true,
      (card) => toggleFolderCardItem(card, 0),
      'open | - [ ] a'],
    ['deleting the only entry leaves an open, empty card', '- [x] a', true,
      (card) => deleteFolderCardItem(card, 0),
      'open | '],
    ['editing an entry to no due date drops its due comment', '- [ ] a <!--due:2025-03-01--> <!--created:2025-02-01T10:00:00-->', false,
      (card) => updateFolderCardItem(card, 0, { title: 'a2', detail: '', due: null }),
      'open | - [ ] a2 <!--created:2025-02-01T10:00:00-->'],
  ])('%s', async (_name, content, completed, operation, expected) => {
    const card = await folderCard(content, completed)
    await operation(card)
    expect(await stored(card)).toBe(expected)
    expect(notices).toBe(1)
  })

  it('leaves the card alone for an entry index that no longer exists', async () => {
    const card = await folderCard('- [ ] a')
    const before = await api.getProjectItem(card.id)
    expect(await updateFolderCardItem(card, 3, { title: 'x', detail: '', due: null })).toBe(card)
    expect(await api.getProjectItem(card.id)).toEqual(before)
    expect(notices).toBe(0)
  })

  it('creates a one-entry checklist from a detail and an empty card without one', async () => {
    const folder = await api.createProject({ name: 'Work' })
    await createFolderTodoCard(folder.id, { title: ' With ', detail: ' step one ', due: '2025-03-11', showOnCalendar: true })
    await createFolderTodoCard(folder.id, { title: 'Bare', detail: '  ', due: null, showOnCalendar: false })
    const { open } = await listFolderTodoCards(folder.id)
    expect(open.map((view) => [view.title, view.item.content, view.item.due_date])).toEqual([
      ['With', `- [ ] step one <!--due:2025-03-11--> <!--created:${NOW}-->`, '2025-03-11'],
      ['Bare', '', null],
    ])
  })

  it('never rewrites an inbox todo as checklist lines', async () => {
    const todo = await createInboxTodo({ title: 'Call', detail: ' line one\n- [ ] not a task \n', due: null, showOnCalendar: false })
    expect(todo.content).toBe('line one\n- [ ] not a task')
    await expect(addItemToFolderCard(todo, { title: 'x', detail: '', due: null })).rejects.toThrow(RangeError)
    await expect(toggleFolderCardItem(todo, 0)).rejects.toThrow(RangeError)
    expect((await api.getProjectItem(todo.id)).content).toBe('line one\n- [ ] not a task')
  })
})

describe('todo lists', () => {
  it('sorts inbox todos by due date and card entries by due, then newest', async () => {
    for (const [title, due] of [['late', '2025-03-20'], ['none', null], ['soon', '2025-03-11']] as const) {
      await createInboxTodo({ title, detail: '', due, showOnCalendar: true })
    }
    expect((await listInboxTodos()).open.map((item) => item.title)).toEqual(['soon', 'late', 'none'])
    const card = await folderCard(
      '- [ ] old <!--created:2025-01-01T00:00:00-->\n- [ ] new <!--created:2025-02-01T00:00:00-->\n- [ ] bare\n- [ ] dated <!--due:2025-04-01-->',
    )
    const [view] = (await listFolderTodoCards(card.project_id)).open
    expect(view.items.map((entry) => `${entry.index}:${entry.title}`)).toEqual(['3:dated', '1:new', '0:old', '2:bare'])
  })

  it('lists folders with open todos by path, never the inbox', async () => {
    await createInboxTodo({ title: 'in inbox', detail: '', due: null, showOnCalendar: true })
    const parent = await api.createProject({ name: 'A', sort_order: 1 })
    const child = await api.createProject({ name: 'B', parent_id: parent.id, sort_order: 0 })
    const quiet = await api.createProject({ name: 'C', sort_order: 2 })
    await api.createProjectItem(child.id, { kind: 'todo', title: 't' })
    await api.createProjectItem(quiet.id, { kind: 'todo', title: 'done', completed: true })
    await api.createProjectItem(quiet.id, { kind: 'memo', title: 'memo' })
    expect(await listTodoFoldersWithRemaining()).toEqual([{ id: child.id, name: 'B', path: 'A/B' }])
  })
})

describe('calendar todos', () => {
  async function calendarTodo(due: string | null, extra: ItemInput = {}) {
    const inbox = await ensureInboxProject()
    return api.createProjectItem(inbox.id, { kind: 'todo', title: '', content: '- [ ] first line\nmore', due_date: due, show_on_calendar: true, ...extra })
  }

  it('lists open todos shown on the calendar within the dates, titled by their first line', async () => {
    const shown = await calendarTodo('2025-03-31')
    await calendarTodo('2025-04-01')
    await calendarTodo('2025-03-15', { completed: true })
    await calendarTodo('2025-03-15', { hidden: true })
    await calendarTodo('2025-03-15', { show_on_calendar: false })
    await calendarTodo(null)
    expect(await listCalendarTodos('2025-03-01', '2025-03-31')).toEqual([
      { date: '2025-03-31', title: 'first line', sourceId: `todo:${shown.uid}`, todoItemId: shown.id, allDay: true, start: '2025-03-31', end: '2025-04-01' },
    ])
  })

  it.each<[string, string, string, string | RegExp | null, string]>([
    ['same day does nothing', '2025-03-12', '2025-03-12', null, '2025-03-12'],
    ['a stale from-date refuses', '2025-03-11', '2025-03-14', TODO_DUE_MOVED_MESSAGE, '2025-03-12'],
    ['a move sets the new due date', '2025-03-12', '2025-03-14', null, '2025-03-14'],
  ])('%s', async (_name, from, to, error, due) => {
    const todo = await calendarTodo('2025-03-12')
    const move = moveCalendarTodo(todo.id, from, to)
    if (error) await expect(move).rejects.toThrow(error)
    else await move
    const after = await api.getProjectItem(todo.id)
    expect(after.due_date).toBe(due)
    expect(notices).toBe(due === '2025-03-12' ? 0 : 1)
  })

  it('refuses a todo that left the calendar', async () => {
    const done = await calendarTodo('2025-03-12', { completed: true })
    await expect(moveCalendarTodo(done.id, '2025-03-12', '2025-03-13')).rejects.toThrow(TODO_CHANGED_MESSAGE)
    const open = await calendarTodo('2025-03-12')
    expect((await loadCalendarTodo(open.id)).inbox).toBe(true)
  })
})

describe('compareByDueThenCreated', () => {
  it.each([
    [{ due: '2025-01-01' }, { due: '2025-01-02' }, -1],
    [{ due: '2025-01-02' }, { due: null }, -1],
    [{ due: null, created: '2025-01-01T00:00:00' }, { due: '2025-01-02' }, 1],
    [{ due: '2025-01-01', created: '2025-01-02T00:00:00' }, { due: '2025-01-01', created: '2025-01-01T00:00:00' }, -1],
    [{ created: '' }, { created: '2025-01-01T00:00:00' }, 1],
    [{ due: '2025-01-01', created: 'x' }, { due: '2025-01-01', created: 'x' }, 0],
  ])('%o against %o', (a, b, order) => expect(Math.sign(compareByDueThenCreated(a, b))).toBe(order))
})
