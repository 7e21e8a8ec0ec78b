// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { api, type ItemObject, type ProjectObject } from '../../data/api'
import { useTestKit } from '../../data/testing/testKit'
import { eventually } from '../testing/eventually'
import { CrossLinkModal } from './CrossLinkModal'
import { MemoLinkModal } from './MemoLinkModal'

vi.setConfig({ testTimeout: 30_000 })
useTestKit()
afterEach(() => {
  cleanup()
  vi.restoreAllMocks()
})

const folderRows = () => [...document.querySelectorAll('.cross-link-folder')].map((row) => row.querySelector('.cross-link-folder-name')!.textContent)
const cardTitles = () => [...document.querySelectorAll('.cross-link-item-title')].map((node) => node.textContent)
const chooseFolder = (name: string) =>
  act(async () => fireEvent.click([...document.querySelectorAll<HTMLElement>('.cross-link-folder')].find((row) => row.textContent?.includes(name))!))

/// The board folder with a child, another folder with cards linked to the board's card in both directions.
async function seed() {
  const board = await api.createProject({ name: '기획' })
  const child = await api.createProject({ name: '하위', parent_id: board.id })
  const other = await api.createProject({ name: '자료' })
  const make = (folder: ProjectObject, title: string, kind: 'memo' | 'todo' = 'memo', hidden = false) =>
    api.createProjectItem(folder.id, { kind, title, content: `${title} 본문\n둘째 줄`, hidden })
  const from = await make(board, '기획안', 'todo')
  const ownMemo = await make(board, '회의 메모')
  const linkedMemo = await make(board, '연결된 메모')
  await make(board, '할 일 카드', 'todo')
  const outgoing = await make(other, '나가는 연결')
  const incoming = await make(other, '들어오는 연결')
  await make(other, '새 후보')
  await make(other, '숨긴 카드', 'memo', true)
  await api.addProjectDep(from.id, linkedMemo.id)
  await api.addCrossLink(from.id, outgoing.id)
  await api.addCrossLink(incoming.id, from.id)
  const projects = (await api.getProjects()).projects
  const { deps, cross_links } = await api.getProjectItems(board.id)
  return { board, child, other, from, ownMemo, projects, deps, crossLinks: cross_links }
}

describe('CrossLinkModal', () => {
  it('lists the other folders and offers only cards not linked in either direction', async () => {
    const { board, from, projects, crossLinks } = await seed()
    const onSelect = vi.fn<(card: ItemObject) => void>()
    render(<CrossLinkModal projects={projects} currentProjectId={board.id} fromItemId={from.id} crossLinks={crossLinks} folderColors={new Map()} onSelect={onSelect} onClose={vi.fn()} />)
    expect(folderRows()).toEqual(['하위', '자료'])
    expect(screen.getByText('왼쪽에서 폴더를 선택하세요')).not.toBeNull()
    await chooseFolder('자료')
    await eventually('the folder\'s cards', () => expect(cardTitles()).toEqual(['새 후보']))
    expect(document.querySelector('.cross-link-item-snippet')!.textContent).toBe('새 후보 본문')
    await chooseFolder('하위')
    await eventually('the empty folder', () => screen.getByText('연결할 수 있는 카드가 없습니다'))
    await chooseFolder('자료')
    await eventually('the cards again', () => cardTitles().length === 1)
    await act(async () => fireEvent.click(screen.getByText('새 후보')))
    expect(onSelect.mock.calls[0][0].title).toBe('새 후보')
  })

  it('drops the answer of a folder chosen before the current one', async () => {
    const { board, from, projects, crossLinks } = await seed()
    const real = api.getProjectItems
    let releaseSlow: () => void = () => undefined
    vi.spyOn(api, 'getProjectItems').mockImplementation(async (id) => {
      const answer = await real(id)
      if (answer.items.some((item) => item.title === '새 후보')) await new Promise<void>((resolve) => (releaseSlow = resolve))
      return answer
    })
    render(<CrossLinkModal projects={projects} currentProjectId={board.id} fromItemId={from.id} crossLinks={crossLinks} folderColors={new Map()} onSelect={vi.fn()} onClose={vi.fn()} />)
    await chooseFolder('자료')
    await chooseFolder('하위')
    await eventually('the later folder', () => screen.getByText('연결할 수 있는 카드가 없습니다'))
    await act(async () => releaseSlow())
    expect(cardTitles()).toEqual([])
    expect(screen.getByText('연결할 수 있는 카드가 없습니다')).not.toBeNull()
  })

  it.each([
    ['Escape', () => fireEvent.keyDown(document.querySelector('.cross-link-modal')!, { key: 'Escape' })],
    ['the close button', () => fireEvent.click(screen.getByLabelText('닫기'))],
    ['a press beside the box', () => fireEvent.pointerDown(document.querySelector('.task-modal-overlay')!)],
  ])('closes without a choice on %s', async (_name, close) => {
    const onClose = vi.fn()
    render(<CrossLinkModal projects={[]} currentProjectId={1} fromItemId={1} crossLinks={[]} folderColors={new Map()} onSelect={vi.fn()} onClose={onClose} />)
    expect(screen.getByText('다른 폴더가 없습니다')).not.toBeNull()
    expect(document.activeElement).toBe(document.querySelector('.cross-link-modal'))
    await act(async () => close())
    expect(onClose).toHaveBeenCalledTimes(1)
  })
})

describe('MemoLinkModal', () => {
  it('opens on its own folder and never offers the asking card, todos or memos already joined to it', async () => {
    const { board, from, projects, deps, crossLinks } = await seed()
    render(<MemoLinkModal projects={projects} currentProjectId={board.id} fromItemId={from.id} deps={deps} crossLinks={crossLinks} folderColors={new Map()} onSelect={vi.fn()} onClose={vi.fn()} />)
    expect(folderRows()).toEqual(['기획', '하위', '자료'])
    await eventually('the own folder\'s memos', () => expect(cardTitles()).toEqual(['회의 메모']))
    await chooseFolder('자료')
    await eventually('the other folder\'s memos', () => expect(cardTitles()).toEqual(['새 후보']))
  })
})
