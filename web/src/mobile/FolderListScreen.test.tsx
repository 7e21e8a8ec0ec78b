// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react'
import { useCallback, useEffect, useState } from 'react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { api, type ProjectObject } from '../data/api'
import { useTestKit } from '../data/testing/testKit'
import { assignFolderColors } from '../ui/folderColors'
import { eventually } from '../ui/testing/eventually'
import { settle } from '../ui/testing/mount'
import { FolderListScreen } from './FolderListScreen'
import { PRESS_MS } from './useFolderReorder'

vi.setConfig({ testTimeout: 30_000 })
useTestKit()

const ROW_PX = 40
let restoreRects: () => void

// jsdom lays nothing out: rows stand 40 px apart in document order, the list is 800 px high.
function layRowsOut() {
  const original = Element.prototype.getBoundingClientRect
  Element.prototype.getBoundingClientRect = function (this: Element) {
    if (this.matches('li[data-folder-id]')) {
      const index = Array.from(this.parentElement!.children).filter((row) => row.matches('li[data-folder-id]')).indexOf(this)
      return new DOMRect(0, index * ROW_PX, 300, ROW_PX)
    }
    if (this.matches('.mobile-list')) return new DOMRect(0, 0, 300, 800)
    return original.call(this)
  }
  return () => {
    Element.prototype.getBoundingClientRect = original
  }
}

beforeEach(() => {
  restoreRects = layRowsOut()
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
})
afterEach(async () => {
  cleanup()
  await settle()
  vi.useRealTimers()
  restoreRects()
})

function Harness({ onOpen }: { onOpen(id: number): void }) {
  const [projects, setProjects] = useState<ProjectObject[]>([])
  const reload = useCallback(() => void api.getProjects().then(({ projects: list }) => setProjects(list)), [])
  useEffect(reload, [reload])
  return <FolderListScreen projects={projects} folderColors={assignFolderColors(projects)} onOpen={onOpen} onChanged={reload} onError={(error) => { throw error }} />
}

async function showTree(...names: string[]) {
  const made = []
  for (const name of names) made.push(await api.createProject({ name }))
  const onOpen = vi.fn()
  render(<Harness onOpen={onOpen} />)
  await eventually('the tree', () => expect(document.querySelectorAll('li[data-folder-id]')).toHaveLength(names.length))
  return { made, onOpen }
}

const rowNames = () => Array.from(document.querySelectorAll('li[data-folder-id] .mobile-row-title')).map((row) => row.textContent).join(' ')
const handleOf = (index: number) => screen.getAllByLabelText('끌어서 이동')[index]
const stored = async () =>
  (await api.getProjects()).projects.filter((project) => !project.system).map((project) => `${project.name}:${project.parent_id ?? '-'}:${project.sort_order}`)

async function press(handle: HTMLElement, y: number) {
  fireEvent.pointerDown(handle, { clientY: y, pointerId: 1 })
  await act(async () => void (await vi.advanceTimersByTimeAsync(PRESS_MS)))
}

describe('reordering folders by long press', () => {
  it('nests a folder dropped on the middle of another row as its last child', async () => {
    const { made } = await showTree('A', 'B', 'C')
    fireEvent.click(screen.getByRole('button', { name: '순서 변경' }))
    const offset = document.querySelectorAll('li[data-folder-id]').length - 3
    await press(handleOf(offset + 2), offset * ROW_PX + 100)
    fireEvent.pointerMove(handleOf(offset + 2), { clientY: (offset + 1) * ROW_PX + 20, pointerId: 1 })
    expect(document.querySelector('.mobile-drop-into')?.getAttribute('data-folder-id')).toBe(String(made[1].id))
    fireEvent.pointerUp(handleOf(offset + 2), { pointerId: 1 })
    await eventually('C inside B', async () => expect(await stored()).toContain(`C:${made[1].id}:0`))
  })

  it('moves a folder dropped on the top quarter of the first row before it, writing only changed orders', async () => {
    await showTree('A', 'B', 'C')
    const orderBefore = new Map((await api.getProjects()).projects.map((project) => [project.id, project.sort_order]))
    fireEvent.click(screen.getByRole('button', { name: '순서 변경' }))
    const rows = document.querySelectorAll('li[data-folder-id]').length
    const update = vi.spyOn(api, 'updateProject')
    await press(handleOf(rows - 1), (rows - 1) * ROW_PX + 20)
    fireEvent.pointerMove(handleOf(rows - 1), { clientY: (rows - 3) * ROW_PX + 2, pointerId: 1 })
    expect(document.querySelector('.mobile-drop-before .mobile-row-title')?.textContent).toBe('A')
    fireEvent.pointerUp(handleOf(rows - 1), { pointerId: 1 })
    // The new order shows at once, before the facade has answered.
    expect(rowNames().endsWith('C A B')).toBe(true)
    await eventually('the stored order', async () => {
      const roots = (await api.getProjects()).projects.filter((project) => project.parent_id === null)
      expect(roots.map((project) => project.name).slice(-3)).toEqual(['C', 'A', 'B'])
    })
    expect(update.mock.calls.length).toBeGreaterThan(0)
    for (const [id, patch] of update.mock.calls) expect(patch.sort_order).not.toBe(orderBefore.get(id))
  })

  it('scrolls instead when the finger moves more than 10 px before the press completes, and a drop in place calls nothing', async () => {
    const { onOpen } = await showTree('A', 'B')
    fireEvent.click(screen.getByRole('button', { name: '순서 변경' }))
    const update = vi.spyOn(api, 'updateProject')
    const handle = handleOf(0)
    fireEvent.pointerDown(handle, { clientY: 10, pointerId: 1 })
    fireEvent.pointerMove(handle, { clientY: 21, pointerId: 1 })
    await act(async () => void (await vi.advanceTimersByTimeAsync(PRESS_MS)))
    expect(document.querySelector('.mobile-drag-src')).toBeNull()

    await press(handle, 10)
    expect(document.querySelector('.mobile-drag-src')).not.toBeNull()
    fireEvent.pointerUp(handle, { pointerId: 1 })
    // The lifted finger's tap right after the drop does not open the folder.
    fireEvent.click(handle.closest('button')!)
    await settle()
    expect(update).not.toHaveBeenCalled()
    expect(onOpen).not.toHaveBeenCalled()
  })
})

describe('the folder tree', () => {
  it('folds a parent from its icon without opening it, stores the flag, and opens a folder from its row', async () => {
    const parent = await api.createProject({ name: '부모' })
    await api.createProject({ name: '자식', parent_id: parent.id })
    const { onOpen } = await showTree()
    await eventually('the rows', () => expect(rowNames()).toContain('자식'))
    fireEvent.click(screen.getByLabelText('접기'))
    await eventually('the child to be folded away', () => expect(rowNames()).not.toContain('자식'))
    expect(document.querySelector('.mobile-folder-dot-hint')).not.toBeNull()
    await eventually('the stored flag', async () => expect((await api.getProjects()).projects.find((p) => p.id === parent.id)!.collapsed).toBe(true))
    expect(onOpen).not.toHaveBeenCalled()
    fireEvent.click(screen.getByText('부모'))
    expect(onOpen).toHaveBeenCalledWith(parent.id)
  })

  it('adds a folder from the add row', async () => {
    await showTree()
    fireEvent.click(screen.getByRole('button', { name: '폴더 추가' }))
    const field = screen.getByPlaceholderText('새 폴더 이름')
    expect(screen.getByRole('button', { name: '추가' })).toHaveProperty('disabled', true)
    fireEvent.change(field, { target: { value: '  여행  ' } })
    fireEvent.keyDown(field, { key: 'Enter' })
    await eventually('the new folder row', () => expect(rowNames()).toContain('여행'))
    expect(screen.queryByPlaceholderText('새 폴더 이름')).toBeNull()
  })
})
