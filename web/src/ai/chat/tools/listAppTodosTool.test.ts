import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { api } from '../../../data/api'
import { serializeChecklist, type ChecklistEntry } from '../../../data/checklist'
import { useTestKit } from '../../../data/testing/testKit'
import { createInboxTodo } from '../../../data/todos/todoOps'
import { makeToolContext } from '../testing/toolContext'
import { listAppTodosTool } from './listAppTodosTool'

useTestKit()
beforeEach(() => vi.useFakeTimers({ now: new Date(2026, 2, 18, 9, 0), toFake: ['Date'] }))
afterEach(() => vi.useRealTimers())

const TODAY = '2026-03-18'

async function folderCard(folderId: number, title: string, entries: ChecklistEntry[], due: string | null = null) {
  return api.createProjectItem(folderId, { kind: 'todo', title, content: serializeChecklist(entries), due_date: due })
}
const inboxTodo = (title: string, due: string | null = null, detail = '') => createInboxTodo({ title, detail, due, showOnCalendar: false })
const list = (args: Record<string, unknown>, ctx = makeToolContext()) => listAppTodosTool.run(args, ctx)

describe('list_app_todos', () => {
  it('keeps a card without a due date through its one item due today, and drops what is due later or never', async () => {
    const work = await api.createProject({ name: '업무' })
    const card = await folderCard(work.id, '출시 준비', [
      { checked: false, text: '문서 정리\n링크 모으기   그리고 검토', due: TODAY },
      { checked: false, text: '리허설', due: '2026-03-25' },
      { checked: false, text: '기약 없음' },
    ])
    await inboxTodo('장보기', '2026-03-19')
    await inboxTodo('언젠가')
    const ctx = makeToolContext('오늘 마감 할일')
    const result = await list({ dueUntil: TODAY }, ctx)
    expect(ctx.progress).toEqual(['할일 조회 중'])
    expect(result.grounded).toBe(true)
    expect(result.content.split('\n').slice(0, 3)).toEqual([
      `앱 할일(전체, 미완료, 마감 ${TODAY}까지) 1건:`,
      `- [itemId=${card.id}] 업무 › 출시 준비`,
      `  - [ ] 문서 정리 — 링크 모으기 그리고 검토 (마감 ${TODAY})`,
    ])
    expect(result.card).toEqual({ kind: 'rows', title: '앱 할일 · 전체 · 1건', rows: [{ label: '출시 준비', value: '업무' }] })
  })

  it('shows 30 lines of 40 entries and says so, yet a first entry longer than that stays whole', async () => {
    for (let n = 1; n <= 40; n++) await inboxTodo(`할일 ${String(n).padStart(2, '0')}`, `2026-04-${String(Math.min(n, 28)).padStart(2, '0')}`)
    const many = await list({ scope: 'inbox' })
    const lines = many.content.split('\n')
    expect(lines.filter((line) => line.startsWith('- [itemId='))).toHaveLength(30)
    expect(lines).toContain('(총 40건 중 30건만 표시 — 나머지가 필요하면 폴더·마감 조건을 좁혀 다시 조회하라)')
    expect(many.card?.kind === 'rows' && many.card.rows).toHaveLength(12)
    expect(lines[1]).toMatch(/^- \[itemId=\d+\] 할일 › 할일 01 \(마감 2026-04-01\)$/)

    const big = await api.createProject({ name: '큰 폴더' })
    await folderCard(big.id, '긴 목록', Array.from({ length: 34 }, (_, n) => ({ checked: false, text: `항목 ${n + 1}` })))
    const whole = (await list({ scope: 'folder', folder: '큰' })).content.split('\n')
    expect(whole.filter((line) => line.startsWith('  - [ ] '))).toHaveLength(34)
    expect(whole.some((line) => line.startsWith('(총 '))).toBe(false)
  })

  it('lists the cards of every folder a name matches and names both paths', async () => {
    const parent = await api.createProject({ name: '회사' })
    const first = await api.createProject({ name: '회의 준비', parent_id: parent.id })
    const second = await api.createProject({ name: '주간 회의' })
    await api.createProject({ name: '개인' })
    await folderCard(first.id, '자료', [{ checked: false, text: '슬라이드' }])
    await folderCard(second.id, '안건', [{ checked: true, text: '지난 안건' }, { checked: false, text: '새 안건' }])
    const result = await list({ scope: 'folder', folder: '회의' })
    expect(result.content.split('\n')[0]).toBe('앱 할일(회사/회의 준비, 주간 회의, 미완료) 2건:')
    expect(result.content).toContain('  - [x] 지난 안건')
  })

  it.each([
    ['a date in another form', { dueUntil: '3월 18일' }, "dueUntil 형식이 올바르지 않다 (dueUntil=3월 18일). 'YYYY-MM-DD'로 넘겨라. 오늘은 2026-03-18."],
    ['an unknown folder', { scope: 'folder', folder: '없는' }, "'없는' 폴더를 찾지 못했다. 남은 할일이 있는 폴더: 업무. 이 중 하나로 다시 조회하거나 사용자에게 확인하라."],
  ])('answers %s with a correction for the model', async (_, args, content) => {
    const work = await api.createProject({ name: '업무' })
    await folderCard(work.id, '카드', [{ checked: false, text: '남은 일' }])
    expect(await list(args)).toEqual({ content })
  })

  it('says when nothing matches, so the model invents nothing', async () => {
    await inboxTodo('끝낸 일').then((item) => api.updateProjectItem(item.id, { completed: true }))
    expect(await list({ scope: 'inbox' })).toEqual({ grounded: true, content: '앱 할일(전역 할일, 미완료)에 해당 항목이 없다. 할일을 지어내지 마라.' })
    expect((await list({ scope: 'inbox', showCompleted: 'true' })).content).toMatch(/ › 끝낸 일 \(완료\)/)
  })
})
