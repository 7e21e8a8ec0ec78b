// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { api } from '../../data/api'
import { getAppSettings, updateAppSettings } from '../../data/settings/settingsStore'
import { createInboxTodo } from '../../data/todos/todoOps'
import { useTestKit } from '../../data/testing/testKit'
import { HomeDashboard } from './HomeDashboard'
import { resetHolidaysForTests } from '../../integrations/holidays'
import { HOME_LIST_READS } from './useHomeLists'

vi.setConfig({ testTimeout: 30_000 })

const kit = useTestKit()
beforeEach(() => {
  resetHolidaysForTests()
  vi.spyOn(console, 'warn').mockImplementation(() => undefined)
})
afterEach(() => {
  cleanup()
  vi.restoreAllMocks()
})

const order = () => [...document.querySelectorAll('.home-widget-slot')].map((slot) => slot.getAttribute('data-home-widget')).join(' ')
const slot = (id: string) => document.querySelector<HTMLElement>(`[data-home-widget="${id}"]`)!
const handle = (label: string) => screen.getByRole('button', { name: `${label} 재배치` })

// The browser's drag data, as far as the dashboard reads it.
function dataTransfer() {
  return { effectAllowed: 'all', dropEffect: 'none', setData() {}, getData: () => '', types: [] }
}

async function drag(label: string, onto: string) {
  const data = dataTransfer()
  await act(async () => {
    fireEvent.dragStart(handle(label), { dataTransfer: data })
    fireEvent.dragOver(slot(onto), { dataTransfer: data })
    fireEvent.drop(slot(onto), { dataTransfer: data })
    fireEvent.dragEnd(handle(label), { dataTransfer: data })
  })
}

/// Holds every layout save until the test releases it; a released save fails when told to.
function gateLayoutSaves() {
  const gates: { release: (fail: boolean) => void }[] = []
  const execute = kit.sql.invoke.bind(kit.sql)
  kit.bridge.handle('plugin:sql|execute', async (payload) => {
    const values = (payload as { values?: unknown[] }).values ?? []
    if (values[0] === 'home_dashboard_layout') {
      const fail = await new Promise<boolean>((resolve) => gates.push({ release: resolve }))
      if (fail) throw 'disk I/O error'
    }
    return execute('plugin:sql|execute', payload as Record<string, unknown>)
  })
  return gates
}

async function mountDashboard(onOpenItem = vi.fn()) {
  render(<HomeDashboard onOpenItem={onOpenItem} />)
  await waitFor(() => expect(handle('캘린더').getAttribute('draggable')).toBe('true'))
  return onOpenItem
}

describe('HomeDashboard', () => {
  it('draws only the todo rows the card shows, keeps the scroll height, and draws more as it scrolls', async () => {
    const folder = await api.createProject({ name: '업무' })
    for (let n = 0; n < 10; n++) await api.createProjectItem(folder.id, { kind: 'todo', title: `할 일 ${n}`, content: '- [ ] 하나' })
    // A card box of two rows; every other box unsized.
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (this: HTMLElement) {
      return this.classList.contains('home-section-list') ? 64 : 0
    })
    await mountDashboard()
    const list = slot('todos').querySelector<HTMLElement>('.home-section-list')!
    await waitFor(() => expect(list.querySelectorAll('.home-recent-row')).toHaveLength(4))
    expect(list.querySelector<HTMLElement>('.home-section-rest')?.style.height).toBe(`${6 * 32}px`)
    list.scrollTop = 192
    fireEvent.scroll(list)
    await waitFor(() => expect(list.querySelectorAll('.home-recent-row')).toHaveLength(10))
    expect(list.querySelector('.home-section-rest')).toBeNull()
  })

  it('shows the remaining todos, favourites and recent memos, and opens a row its card', async () => {
    const folder = await api.createProject({ name: '업무 📁' })
    await api.createProjectItem(folder.id, { kind: 'memo', title: '회의록', content: '안건 정리' })
    const todo = await api.createProjectItem(folder.id, {
      kind: 'todo',
      title: '보고서',
      content: '- [x] 초안\n- [ ] 검토',
      due_date: '2020-01-02',
    })
    await api.updateProjectItem(todo.id, { favorite: true })
    const onOpenItem = await mountDashboard()

    await screen.findByText('검토')
    const todoRow = slot('todos').querySelector('.home-recent-row')!
    expect(todoRow.querySelector('.home-todo-due')?.textContent).toBe('~01-02')
    expect(todoRow.querySelector('.home-todo-due')?.classList.contains('overdue')).toBe(true)
    expect([...todoRow.querySelectorAll('.home-todo-entry')].map((entry) => `${entry.textContent}:${entry.className.includes('done')}`)).toEqual([
      '초안:true',
      '검토:false',
    ])
    expect(slot('memos').textContent).toContain('회의록')
    expect(slot('favorites').textContent).toContain('보고서')
    fireEvent.click(slot('favorites').querySelector('.home-recent-row')!)
    expect(onOpenItem).toHaveBeenCalledWith(folder.id, todo.id)
  })

  it('draws the lists answered before it mounts in its first frame, without reading them again', async () => {
    const folder = await api.createProject({ name: '업무' })
    const todo = await api.createProjectItem(folder.id, { kind: 'todo', title: '보고서', content: '- [ ] 검토' })
    await api.updateProjectItem(todo.id, { favorite: true })
    await api.createProjectItem(folder.id, { kind: 'memo', title: '회의록' })
    await Promise.all(Object.values(HOME_LIST_READS).map((read) => read.start()))
    const reads = vi.spyOn(kit.sql, 'invoke')
    render(<HomeDashboard onOpenItem={vi.fn()} />)
    expect([slot('todos'), slot('favorites'), slot('memos')].map((card) => card.querySelector('.home-recent-row')?.textContent)).toEqual([
      expect.stringContaining('보고서'),
      expect.stringContaining('보고서'),
      expect.stringContaining('회의록'),
    ])
    await act(async () => {})
    const listReads = reads.mock.calls.filter(([, payload]) => String(payload.query).includes('FROM project_items i LEFT JOIN projects p'))
    expect(listReads).toEqual([])
  })

  it('shows a todo added in the todo panel in the remaining todos without a reload', async () => {
    await mountDashboard()
    await screen.findByText('남은 할일이 없습니다.')
    await act(async () => {
      await createInboxTodo({ title: '우유 사기', detail: '', due: null, showOnCalendar: false })
    })
    await waitFor(() => expect(slot('todos').textContent).toContain('우유 사기'))
  })

  it('says so when a list is empty', async () => {
    await mountDashboard()
    await screen.findByText('남은 할일이 없습니다.')
    expect(slot('favorites').textContent).toContain('카드의 별 아이콘을 눌러 즐겨찾기에 추가하세요.')
    expect(slot('memos').textContent).toContain('최근 메모가 없습니다.')
  })

  it('reads a version-1 layout, refuses a card dropped on the calendar, and stores a swap as version 2', async () => {
    await updateAppSettings({
      home_dashboard_layout: '{"version":1,"calendarSlot":"bottom-right","cards":["memos","todos","favorites","briefing"]}',
    })
    await mountDashboard()
    expect(order()).toBe('memos todos favorites briefing calendar')
    expect(slot('calendar').style.getPropertyValue('--home-widget-column')).toBe('2')

    await drag('최근 메모', 'calendar')
    expect(order()).toBe('memos todos favorites briefing calendar')

    await drag('즐겨찾기', 'memos')
    expect(order()).toBe('favorites todos memos briefing calendar')
    await waitFor(async () =>
      expect(JSON.parse((await getAppSettings()).home_dashboard_layout)).toEqual({
        version: 2,
        calendarSide: 'right',
        cards: ['favorites', 'todos', 'memos', 'briefing'],
      }),
    )
  })

  it('puts a failed save back, unless a newer save began meanwhile', async () => {
    await mountDashboard()
    const gates = gateLayoutSaves()
    await drag('캘린더', 'todos')
    expect(order()).toBe('todos briefing favorites memos calendar')
    await act(async () => gates[0].release(true))
    await waitFor(() => expect(order()).toBe('calendar todos briefing favorites memos'))
    expect(console.warn).toHaveBeenCalledWith('[홈] 카드 배치 저장 실패:', 'disk I/O error')

    await drag('남은 할일', 'memos')
    await drag('캘린더', 'favorites')
    expect(order()).toBe('memos briefing favorites todos calendar')
    await act(async () => gates[1].release(true))
    await waitFor(() => expect(gates).toHaveLength(3))
    await act(async () => gates[2].release(false))
    expect(order()).toBe('memos briefing favorites todos calendar')
  })
})
