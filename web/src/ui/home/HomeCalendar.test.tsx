// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { api } from '../../data/api'
import { useTestKit } from '../../data/testing/testKit'
import { monthGrid, todayIso } from '../../integrations/google/calendarModel'
import { HomeCalendar } from './HomeCalendar'
import { resetHolidaysForTests } from '../../integrations/holidays'

vi.setConfig({ testTimeout: 30_000 })

const today = todayIso()
const GRID = monthGrid(Number(today.slice(0, 4)), Number(today.slice(5, 7))).map((cell) => cell.date)
const DUE = GRID[15]
const CELL_PX = 100

// jsdom lays nothing out: each day cell gets a 100 px square by its place in the grid.
function layOutCells() {
  vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(function (this: Element) {
    const date = (this as HTMLElement).dataset?.calendarDate
    const index = date ? GRID.indexOf(date) : -1
    if (index < 0) return new DOMRect(0, 0, 0, 0)
    return new DOMRect((index % 7) * CELL_PX, Math.floor(index / 7) * CELL_PX, CELL_PX, CELL_PX)
  })
}

const centre = (date: string) => {
  const index = GRID.indexOf(date)
  return { clientX: (index % 7) * CELL_PX + 50, clientY: Math.floor(index / 7) * CELL_PX + 50 }
}
const pointer = (point: { clientX: number; clientY: number }) => ({ pointerType: 'mouse', pointerId: 1, button: 0, ...point })

useTestKit()
let itemId: number
beforeEach(async () => {
  resetHolidaysForTests()
  vi.spyOn(console, 'warn').mockImplementation(() => undefined)
  const folder = await api.createProject({ name: '업무' })
  itemId = (await api.createProjectItem(folder.id, { kind: 'todo', title: '보고', due_date: DUE, show_on_calendar: true })).id
})
afterEach(() => {
  cleanup()
  vi.restoreAllMocks()
})

type Step = ['move', string | { dx: number }] | ['escape']

describe('moving a calendar todo', () => {
  it.each<[string, Step[], string, boolean]>([
    ['a press that moves under 5 px is a click', [['move', { dx: 4 }]], DUE, true],
    ['a drag to another day moves the due date and swallows the click', [['move', GRID[19]]], GRID[19], false],
    ['a drag back to its own day stores nothing', [['move', GRID[19]], ['move', DUE]], DUE, false],
    ['Escape drops the move', [['move', GRID[19]], ['escape']], DUE, false],
  ])('%s', async (_name, steps, due, clickOpens) => {
    render(<HomeCalendar />)
    const bar = await screen.findByRole('button', { name: `보고, ${DUE} 마감` })
    layOutCells()
    const start = centre(DUE)
    await act(async () => fireEvent.pointerDown(bar, pointer(start)))
    for (const step of steps) {
      if (step[0] === 'escape') await act(async () => fireEvent.keyDown(window, { key: 'Escape' }))
      else {
        const to = typeof step[1] === 'string' ? centre(step[1]) : { clientX: start.clientX + step[1].dx, clientY: start.clientY }
        await act(async () => fireEvent.pointerMove(window, pointer(to)))
      }
    }
    const last = steps.at(-1)!
    const end = last[0] === 'move' && typeof last[1] === 'string' ? centre(last[1]) : start
    await act(async () => fireEvent.pointerUp(window, pointer(end)))
    await act(async () => fireEvent.click(bar, { detail: 1 }))

    await waitFor(async () => expect((await api.getProjectItem(itemId)).due_date).toBe(due))
    expect(screen.queryByRole('dialog', { name: '할일 편집' }) !== null).toBe(clickOpens)
    if (due !== DUE) await screen.findByRole('button', { name: `보고, ${due} 마감` })
  })
})
