import { beforeEach, describe, expect, it, vi } from 'vitest'
import { GoogleActionError } from '../../../integrations/google/googleActionError'
import type { GoogleTask, TaskPatch } from '../../../integrations/google/googleTasksApi'
import { makeToolContext } from '../testing/toolContext'
import { listGoogleTasksTool, MAX_TASKS } from './listGoogleTasksTool'
import { manageGoogleTaskTool } from './manageGoogleTaskTool'

// The Google Tasks account behind the client: lists, tasks, and every write in order.
const fake = vi.hoisted(() => ({
  lists: [
    { id: '@default', title: '기본 목록' },
    { id: 'work', title: '업무' },
  ],
  tasks: [] as GoogleTask[],
  queries: [] as Record<string, unknown>[],
  writes: [] as Record<string, unknown>[],
}))

vi.mock('../../../integrations/google/googleTasksApi', async (original) => ({
  ...(await original<typeof import('../../../integrations/google/googleTasksApi')>()),
  listGoogleTasks: async (query: { taskListId?: string; showCompleted?: boolean }) => {
    fake.queries.push(query)
    return fake.tasks.filter((task) => task.listId === query.taskListId && (query.showCompleted || !task.completed))
  },
}))
vi.mock('../../../integrations/google/googleTaskMailActions', async (original) => {
  const actual = await original<typeof import('../../../integrations/google/googleTaskMailActions')>()
  const find = (taskId: string) => {
    const task = fake.tasks.find((entry) => entry.id === taskId)
    if (!task) throw new GoogleActionError('할 일 조회 대상을 찾을 수 없습니다. 이미 삭제되었을 수 있습니다.')
    return task
  }
  return {
    ...actual,
    resolveTaskList: async (name = '') => {
      if (!name) return { id: '@default', title: '기본 목록' }
      const found = fake.lists.find((list) => list.title.includes(name))
      if (!found) throw new GoogleActionError(`'${name}' 할 일 목록을 찾을 수 없습니다. 사용 가능한 목록: 기본 목록, 업무`)
      return found
    },
    loadTask: async (taskId: string) => find(taskId),
    createTask: async (input: { title: string; notes?: string; due?: string; list?: string }) => {
      fake.writes.push({ create: input })
      const task = googleTask('new', { title: input.title, due: input.due ? `${input.due}T00:00:00.000Z` : '' })
      return { summary: actual.describeTask(task), task }
    },
    updateTask: async (change: { taskId: string; listId?: string } & TaskPatch) => {
      fake.writes.push({ update: change })
      const task = { ...find(change.taskId), ...(change.title && { title: change.title }) }
      return { summary: actual.describeTask(task), task }
    },
    deleteTask: async (taskId: string, listId: string) => void fake.writes.push({ delete: [taskId, listId] }),
  }
})

function googleTask(id: string, fields: Partial<GoogleTask> = {}): GoogleTask {
  return { id, title: `할 일 ${id}`, notes: '', due: '', updated: '', completed: false, completedAt: '', listId: '@default', ...fields }
}

beforeEach(() => {
  fake.tasks = [
    googleTask('t1', { title: '보고서', due: '2026-03-05T00:00:00.000Z', notes: `첫 줄\n${'메'.repeat(200)}` }),
    googleTask('t2', { title: '정리', completed: true }),
    googleTask('w1', { title: '배포', listId: 'work' }),
  ]
  fake.queries = []
  fake.writes = []
})

const manage = (args: Record<string, unknown>, ctx = makeToolContext()) => manageGoogleTaskTool.run(args, ctx)

describe('list_google_tasks', () => {
  it('lists the open tasks of the default list with ids, due dates and cut notes', async () => {
    const ctx = makeToolContext()
    const result = await listGoogleTasksTool.run({}, ctx)
    expect(ctx.progress).toEqual(['구글 할 일 조회 중'])
    expect(fake.queries).toEqual([{ taskListId: '@default', showCompleted: false, showHidden: false }])
    expect(result.content.split('\n').slice(0, 3)).toEqual([
      "구글 할 일 '기본 목록' 1건:",
      '- [taskId=t1 listId=@default] 보고서 (기한 2026-03-05)',
      `  첫 줄 ${'메'.repeat(146)}…`,
    ])
    expect(result.card).toEqual({ kind: 'rows', title: '구글 할 일 · 기본 목록 · 1건', rows: [{ label: '보고서', value: '2026-03-05' }] })
  })

  it('shows completed ones on request, marks them, and shows 20 of a longer list', async () => {
    fake.tasks.push(...Array.from({ length: 25 }, (_, i) => googleTask(`x${i}`)))
    const result = await listGoogleTasksTool.run({ showCompleted: true }, makeToolContext())
    expect(fake.queries[0]).toMatchObject({ showCompleted: true, showHidden: true })
    const lines = result.content.split('\n')
    expect(lines).toContain('- [taskId=t2 listId=@default] 정리 (완료)')
    expect(lines.filter((line) => line.startsWith('- [taskId='))).toHaveLength(MAX_TASKS)
    expect(lines).toContain(`(총 27건 중 ${MAX_TASKS}건만 표시 — 나머지가 필요하면 목록이나 조건을 좁혀 달라고 사용자에게 안내하라)`)
    expect((result.card as { rows: { label: string }[] }).rows.map((row) => row.label).slice(0, 2)).toEqual(['보고서', '✓ 정리'])
  })

  it.each([
    [{ listName: '업무', showCompleted: false }, '업무', "구글 할 일 '업무' 1건:"],
    [{ listName: '개인' }, '', "실행하지 못했다. 사유: '개인' 할 일 목록을 찾을 수 없습니다. 사용 가능한 목록: 기본 목록, 업무 이 사유를 사용자에게 그대로 알리고, 성공한 것처럼 말하지 마라."],
  ])('list %j', async (args, _, first) => {
    expect((await listGoogleTasksTool.run(args, makeToolContext())).content.split('\n')[0]).toBe(first)
  })

  it('says the list has no open items', async () => {
    fake.tasks = []
    expect((await listGoogleTasksTool.run({}, makeToolContext())).content).toBe("구글 할 일 '기본 목록'에 미완료 항목이 없다. 할 일을 지어내지 마라.")
  })
})

describe('manage_google_task', () => {
  it('adds a task without asking, and an identical one once per turn', async () => {
    const ctx = makeToolContext('구글 할일에 보고서 제출 추가해줘')
    const args = { action: 'create', title: '보고서 제출', due: '2026-03-06', listName: '업무' }
    const result = await manage(args, ctx)
    expect([ctx.confirmations, ctx.progress]).toEqual([[], ['구글 할 일 추가 중']])
    expect(fake.writes).toEqual([{ create: { title: '보고서 제출', notes: undefined, due: '2026-03-06', list: '업무' } }])
    expect(result).toEqual({
      terminal: true,
      content: "구글 할 일에 '2026-03-06 까지 · 보고서 제출'을(를) 추가했어요.",
      card: { kind: 'rows', title: '구글 할 일 추가됨', rows: [{ label: '보고서 제출', value: '2026-03-06' }] },
    })
    expect(await manage(args, ctx)).toEqual({ content: '같은 할 일을 이번 요청에서 이미 추가했다. 다시 만들지 않았다.' })
    expect(fake.writes).toHaveLength(1)
  })

  it.each([
    ['complete', [], { update: { taskId: 't1', listId: '@default', completed: true } }, "'보고서'을(를) 완료로 표시했어요."],
    [
      'delete',
      [{ title: '구글 할 일을 삭제할까요?', rows: [{ label: '할 일', value: '2026-03-05 까지 · 보고서' }, { label: '메모', value: `첫 줄\n${'메'.repeat(200)}` }], confirmLabel: '삭제', danger: true }],
      { delete: ['t1', '@default'] },
      "'보고서' 할 일을 삭제했어요.",
    ],
  ])('%s asks only where it must, then writes once', async (action, confirmations, write, done) => {
    const ctx = makeToolContext('', [true])
    expect(await manage({ action, taskId: 't1' }, ctx)).toEqual({ terminal: true, content: done })
    expect(ctx.confirmations).toEqual(confirmations)
    expect(fake.writes).toEqual([write])
    expect(await manage({ action, taskId: 't1' }, ctx)).toEqual({ content: '이 할 일은 이번 요청에서 이미 처리했다. 다시 실행하지 않았다.' })
    expect(fake.writes).toHaveLength(1)
  })

  it.each([
    ['an empty due clears it; empty notes change nothing', { due: '', notes: '' }, '기한 해제', { due: '' }],
    ['a new due and title', { due: '2026-03-09', title: '최종 보고서' }, '제목 → 최종 보고서, 기한 → 2026-03-09', { title: '최종 보고서', due: '2026-03-09' }],
    ['undoing a completion', { completed: false, notes: '추가 자료' }, '메모 변경, 미완료로', { notes: '추가 자료', completed: false }],
    ['completed written as text', { completed: 'true' }, '완료로', { completed: true }],
  ])('update: %s', async (_, fields, changes, patch) => {
    const ctx = makeToolContext('', [true])
    await manage({ action: 'update', taskId: 't1', ...fields }, ctx)
    expect(ctx.confirmations[0].rows).toEqual([
      { label: '대상', value: '2026-03-05 까지 · 보고서' },
      { label: '변경', value: changes },
    ])
    expect(fake.writes).toEqual([{ update: { taskId: 't1', listId: '@default', ...patch } }])
  })

  it.each([
    [{ action: 'create' }, '할 일 제목이 비어 있다. 무엇을 추가할지 사용자에게 짧게 되물어라.'],
    [{ action: 'finish', taskId: 't1' }, '알 수 없는 action이다: finish. create·update·complete·delete 중 하나여야 한다.'],
    [{ action: 'complete' }, '대상 taskId가 없다. list_google_tasks로 먼저 조회해 확인하라. id를 지어내지 마라.'],
    [{ action: 'update', taskId: 't1', notes: '  ' }, '무엇을 바꿀지가 비어 있다. 바꿀 내용을 사용자에게 되물어라.'],
    [{ action: 'update', taskId: 't1', due: '다음 주' }, /^due 형식이 올바르지 않다 \(due=다음 주\)\. 'YYYY-MM-DD'로 넘겨라\./],
    [{ action: 'create', title: '운동', due: '내일' }, /^due 형식이 올바르지 않다 \(due=내일\)/],
    [{ action: 'delete', taskId: 'gone' }, '실행하지 못했다. 사유: 할 일 조회 대상을 찾을 수 없습니다. 이미 삭제되었을 수 있습니다. 이 사유를 사용자에게 그대로 알리고, 성공한 것처럼 말하지 마라.'],
  ])('answers %j without asking or writing', async (args, content) => {
    const ctx = makeToolContext()
    const result = await manage(args, ctx)
    expect(result.content).toMatch(content)
    expect(result.terminal).toBeUndefined()
    expect(ctx.confirmations).toEqual([])
    expect(fake.writes).toEqual([])
  })

  it('writes nothing when the user declines', async () => {
    expect(await manage({ action: 'delete', taskId: 't1' }, makeToolContext('', [false]))).toEqual({ terminal: true, content: '요청을 취소했어요.' })
    expect(fake.writes).toEqual([])
  })
})
