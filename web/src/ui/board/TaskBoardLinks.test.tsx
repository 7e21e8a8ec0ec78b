// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { connectNoteGeneration } from '../../ai/noteGeneration/connectNoteGeneration'
import { useFakeUtilityAi } from '../../ai/testing/fakeUtilityAi'
import type { ExternalItem, ItemObject } from '../../data/api'
import { useTestKit } from '../../data/testing/testKit'
import { boardProps, makeItem } from '../testing/boardFixture'
import { eventually } from '../testing/eventually'
import '../testing/jsdomLayout'
import { settle } from '../testing/mount'
import { TaskBoardView } from './TaskBoardView'

vi.setConfig({ testTimeout: 30_000 })

const ai = useFakeUtilityAi(useTestKit())
let restoreGeneration: () => void

// jsdom lays nothing out: the canvas starts at the window's corner, so client points are canvas points.
beforeEach(() => {
  localStorage.clear()
  restoreGeneration = connectNoteGeneration()
  vi.spyOn(Element.prototype, 'getBoundingClientRect').mockReturnValue({
    left: 0, top: 0, right: 3000, bottom: 2000, width: 3000, height: 2000, x: 0, y: 0, toJSON: () => ({}),
  } as DOMRect)
})

afterEach(async () => {
  cleanup()
  await settle()
  restoreGeneration()
  vi.restoreAllMocks()
})

const link = (id: number, from: number, to: number) => ({ id, from_item_id: from, to_item_id: to })
const external = (id: number, fields: Partial<ExternalItem> = {}): ExternalItem => ({
  id, uid: `x${id}`, project_id: 5, project_name: '자료', kind: 'memo', title: `외부 ${id}`, content: '', completed: false, ...fields,
})
const cardOf = (id: number) => document.querySelector<HTMLElement>(`.board-card[data-item-id="${id}"]`)!
const portOf = (id: number, side: 'in' | 'out') => cardOf(id).querySelector<HTMLElement>(`.board-port.${side}`)!
const arrowIds = () => [...document.querySelectorAll('[data-arrow]')].map((node) => node.getAttribute('data-arrow'))

// The memo's out-port is at (360, 145); the todo's in-port at (700, 445).
const memo = () => makeItem(1, { pos_x: 100, pos_y: 100, content: '회의에서 정한 일' })
const todo = () => makeItem(2, { kind: 'todo', pos_x: 700, pos_y: 400, content: '- [ ] 하나' })

/// A link drag from the card's out-port, released at `to`; `under` is what lies under the release point.
async function linkDrag(from: number, to: { x: number; y: number }, under: Element | null = null, check?: () => void) {
  document.elementFromPoint = () => under
  const port = portOf(from, 'out')
  const box = { x: 360, y: 145 }
  await act(async () => {
    fireEvent.pointerDown(port, { button: 0, pointerId: 1, clientX: box.x, clientY: box.y })
    fireEvent.pointerMove(port, { pointerId: 1, clientX: to.x, clientY: to.y })
  })
  check?.()
  await act(async () => fireEvent.pointerUp(port, { pointerId: 1, clientX: to.x, clientY: to.y }))
}

describe('dragging a link', () => {
  it('snaps to the nearest in-port, highlights it and adds the dependency', async () => {
    const props = boardProps([memo(), todo()])
    render(<TaskBoardView {...props} />)
    await linkDrag(1, { x: 690, y: 470 }, null, () => {
      expect(portOf(2, 'in').classList.contains('snap-target')).toBe(true)
      expect(document.querySelector('.board-edge-preview')).not.toBeNull()
    })
    expect(props.controller.onAddDep).toHaveBeenCalledWith(1, 2)
    expect(document.querySelector('.board-edge-preview')).toBeNull()
    expect(document.querySelector('.board-link-menu')).toBeNull()
  })

  it.each([
    ['released on its own body does nothing and opens no menu', () => cardOf(1), [], { x: 900, y: 900 }],
    ['a card it already points to is no snap target, and a release on it adds nothing', () => cardOf(2), [link(1, 1, 2)], { x: 700, y: 445 }],
  ])('%s', async (_name, under, deps, at) => {
    const props = boardProps([memo(), todo()], deps)
    render(<TaskBoardView {...props} />)
    await linkDrag(1, at, under(), () => expect(document.querySelector('.snap-target')).toBeNull())
    expect(props.controller.onAddDep).not.toHaveBeenCalled()
    expect(document.querySelector('.board-link-menu')).toBeNull()
  })

  it.each([
    [15, false],
    [25, true],
  ])('released %i px from the out-port on empty canvas: menu %s', async (distance, opens) => {
    render(<TaskBoardView {...boardProps([memo(), todo()])} />)
    await linkDrag(1, { x: 360 + distance, y: 145 })
    expect(document.querySelector('.board-link-menu') !== null).toBe(opens)
  })

  it('released on an external card links across folders, unless that link exists', async () => {
    const props = boardProps([memo()])
    props.externalItems = [external(10)]
    props.crossPositions = [{ item_id: 10, pos_x: 1000, pos_y: 800 }]
    const { rerender } = render(<TaskBoardView {...props} />)
    const ext = () => document.querySelector('[data-ext-port="10"]')
    await linkDrag(1, { x: 1100, y: 840 }, ext())
    expect(props.controller.onAddCrossLink).toHaveBeenCalledWith(1, 10)
    vi.mocked(props.controller.onAddCrossLink).mockClear()
    rerender(<TaskBoardView {...props} crossLinks={[link(1, 1, 10)]} />)
    await linkDrag(1, { x: 1100, y: 840 }, ext())
    expect(props.controller.onAddCrossLink).not.toHaveBeenCalled()
  })

  it("asks for a memo link on a press and release on a todo's in-port, not on a memo's", async () => {
    const props = boardProps([memo(), todo()])
    render(<TaskBoardView {...props} />)
    for (const [id, travel] of [[2, 5], [2, 8], [1, 0]]) {
      await act(async () => {
        fireEvent.pointerDown(portOf(id, 'in'), { button: 0, pointerId: 2, clientX: 700, clientY: 445 })
        fireEvent.pointerUp(portOf(id, 'in'), { pointerId: 2, clientX: 700 + travel, clientY: 445 })
      })
    }
    expect(vi.mocked(props.controller.onRequestMemoLink).mock.calls).toEqual([[2]])
  })
})

describe('arrows', () => {
  it('draws dependencies and cross links to known external cards; a selected arrow deletes its link', async () => {
    const props = boardProps([memo(), todo(), makeItem(3, { hidden: true })], [link(1, 1, 2), link(2, 2, 3)])
    props.crossLinks = [link(3, 1, 10), link(4, 1, 99)]
    props.externalItems = [external(10)]
    render(<TaskBoardView {...props} />)
    expect(arrowIds()).toEqual(['dep:1>2', 'cross:1>10'])
    const dep = document.querySelector('[data-arrow="dep:1>2"]')!
    expect(dep.querySelector('.board-edge')!.getAttribute('marker-end')).toBe('url(#board-arrowhead)')
    expect(document.querySelector('[data-arrow="cross:1>10"] .board-edge')!.getAttribute('stroke-dasharray')).toBe('6 4')

    await act(async () => fireEvent.click(dep.querySelector('.board-edge-hit')!))
    expect(dep.querySelector('.board-edge.selected')).not.toBeNull()
    await act(async () => fireEvent.click(dep.querySelector('.board-edge-hit')!))
    expect(dep.querySelector('.board-edge-delete')).toBeNull()
    await act(async () => fireEvent.click(dep.querySelector('.board-edge-hit')!))
    await act(async () => fireEvent.click(dep.querySelector('.board-edge-delete')!))
    expect(props.controller.onRemoveDep).toHaveBeenCalledWith(1, 2)
    expect(dep.querySelector('.board-edge-delete')).toBeNull()
  })

  it('puts each arrow at the stacking order of its higher card', async () => {
    render(<TaskBoardView {...boardProps([memo(), todo()], [link(1, 1, 2)])} />)
    const layer = () => document.querySelector<HTMLElement>('[data-arrow="dep:1>2"]')!
    expect(layer().style.zIndex).toBe('')
    await act(async () => fireEvent.click(cardOf(2).querySelector('.board-card-menu-btn')!))
    expect(layer().style.zIndex).toBe(cardOf(2).style.zIndex)
  })
})

describe('external cards', () => {
  it('are dragged to a place of their own and clicked to open in their folder', async () => {
    const props = boardProps([memo()])
    props.crossLinks = [link(1, 1, 10)]
    props.externalItems = [external(10, { title: '참고' })]
    render(<TaskBoardView {...props} />)
    const card = document.querySelector<HTMLElement>('[data-ext-port="10"]')!
    // Beside its linked card at (100, 100).
    expect([card.style.left, card.style.top]).toEqual(['420px', '140px'])
    expect(card.title).toBe("'자료' 폴더의 카드 — 클릭해 이동")
    await act(async () => {
      fireEvent.pointerDown(card, { button: 0, pointerId: 3, clientX: 450, clientY: 150 })
      fireEvent.pointerMove(card, { pointerId: 3, clientX: 552, clientY: 211 })
      fireEvent.pointerUp(card, { pointerId: 3, clientX: 552, clientY: 211 })
    })
    expect(props.controller.onMoveExternalItem).toHaveBeenCalledWith(10, 522, 201)
    await act(async () => {
      fireEvent.pointerDown(card, { button: 0, pointerId: 4, clientX: 450, clientY: 150 })
      fireEvent.pointerUp(card, { pointerId: 4, clientX: 452, clientY: 151 })
    })
    expect(props.controller.onOpenExternalItem).toHaveBeenCalledWith(5, 10)
  })

  it("give local cards a badge of the first one's folder that opens it", async () => {
    const props = boardProps([memo()])
    props.crossLinks = [link(1, 1, 10), link(2, 11, 1)]
    props.externalItems = [external(10), external(11, { project_id: 6, project_name: '기록' })]
    props.folderColors = new Map([[5, 'var(--folder-color-3)']])
    render(<TaskBoardView {...props} />)
    const badge = cardOf(1).querySelector<HTMLElement>('button.board-ext-badge')!
    expect(badge.textContent).toBe('자료 +1')
    expect(badge.style.getPropertyValue('--ext-accent')).toBe('var(--folder-color-3)')
    await act(async () => fireEvent.click(badge))
    expect(props.controller.onOpenExternalItem).toHaveBeenCalledWith(5, 10)
  })
})

describe('the link menu', () => {
  async function openMenu(source: ItemObject, props = boardProps([source])) {
    const { rerender } = render(<TaskBoardView {...props} />)
    await linkDrag(source.id, { x: 600, y: 700 })
    return { props, rerender }
  }

  it('makes a memo at the point, links it from the source and opens its editor', async () => {
    const created = makeItem(7, { pos_x: 600, pos_y: 655 })
    const props = boardProps([memo()])
    props.controller.onCreateItem = vi.fn(async () => created)
    const { rerender } = await openMenu(memo(), props)
    await act(async () => fireEvent.click(screen.getByTitle('이 위치에 메모를 만들고 연결')))
    expect(props.controller.onCreateItem).toHaveBeenCalledWith('memo', '', { x: 600, y: 655 })
    expect(props.controller.onAddDep).toHaveBeenCalledWith(1, 7)
    // The host's reloaded list brings the new card; its editor is open by then.
    await act(async () => rerender(<TaskBoardView {...props} items={[memo(), created]} />))
    expect(document.querySelector('.board-card-editor.memo')).not.toBeNull()
  })

  it('offers no generated todo for a todo, and hands the point to the cross-link request', async () => {
    const { props } = await openMenu(todo())
    expect([...document.querySelectorAll('.board-link-menu button')].map((button) => button.textContent?.trim())).toEqual(['메모', '다른 폴더 연결'])
    await act(async () => fireEvent.click(screen.getByTitle('다른 폴더의 카드와 연결')))
    expect(props.controller.onRequestCrossLink).toHaveBeenCalledWith(2, { x: 600, y: 700 })
    expect(document.querySelector('.board-link-menu')).toBeNull()
  })

  it('refuses a todo from a blank memo before asking the AI', async () => {
    await openMenu(makeItem(1, { pos_x: 100, pos_y: 100, content: '  \n ' }))
    await act(async () => fireEvent.click(screen.getByTitle('메모 내용으로 할 일 카드를 만들어 연결 (미리보기 후 적용)')))
    expect(document.querySelector('.board-hide-toast')?.textContent).toBe('본문이 비어 있습니다')
    expect(document.querySelector('.todo-gen-modal')).toBeNull()
    expect(ai.fake().chats).toEqual([])
  })
})

describe('generated todo cards', () => {
  const answer = (title: string, ...items: string[]) => ({ content: JSON.stringify({ title, items }) })
  const itemTexts = () => [...document.querySelectorAll('.todo-gen-item-text')].map((node) => node.textContent)

  it("drop a closed generation's late answer, and create the applied one at the point, linked from the memo", async () => {
    const created = makeItem(8, { kind: 'todo' })
    const props = boardProps([memo()])
    props.controller.onCreateItem = vi.fn(async () => created)
    render(<TaskBoardView {...props} />)
    const todoButton = () => screen.getByTitle('메모 내용으로 할 일 카드를 만들어 연결 (미리보기 후 적용)')

    ai.fake().script({}, answer('늦은 답', '버려질 일'))
    const releaseFirst = ai.fake().gate.hold()
    await linkDrag(1, { x: 600, y: 700 })
    await act(async () => fireEvent.click(todoButton()))
    await eventually('the first request to reach the AI', () => ai.fake().chats.length === 1)
    expect(ai.fake().chats[0].body.messages.at(-1).content).toContain('회의에서 정한 일')
    await act(async () => fireEvent.click(screen.getByRole('button', { name: '취소' })))
    expect(document.querySelector('.todo-gen-modal')).toBeNull()

    ai.fake().script({}, answer('후속 작업', '정리하기', '공유하기'))
    const releaseSecond = ai.fake().gate.hold()
    await linkDrag(1, { x: 600, y: 700 })
    await act(async () => fireEvent.click(todoButton()))
    await eventually('the second request to reach the AI', () => ai.fake().chats.length === 2)
    releaseFirst()
    await eventually('the first answer to arrive', () => ai.fake().server.requests.filter((request) => request.path.endsWith('/chat/completions')).length === 2)
    await settle()
    expect(document.querySelector('.todo-gen-loading')).not.toBeNull()
    releaseSecond()
    await eventually('the second answer in the preview', () => expect(itemTexts()).toEqual(['정리하기', '공유하기']))
    expect(document.querySelector<HTMLInputElement>('.todo-gen-modal input')!.value).toBe('후속 작업')

    await act(async () => fireEvent.click(screen.getByRole('button', { name: /적용/ })))
    await settle()
    expect(props.controller.onCreateItem).toHaveBeenCalledWith('todo', '후속 작업', { x: 600, y: 655 }, '- [ ] 정리하기\n- [ ] 공유하기')
    expect(props.controller.onAddDep).toHaveBeenCalledWith(1, 8)
    expect(document.querySelector('.board-card-editor')).toBeNull()
  })

  it('from the clipboard show the text and send it only on the go-ahead, placed as a new card', async () => {
    const props = boardProps([])
    props.controller.onCreateItem = vi.fn(async () => makeItem(9, { kind: 'todo' }))
    render(<TaskBoardView {...props} />)
    const start = (text: string) => props.ref.current!.clipboardTodo(text)
    ai.fake().script({}, answer('배포', '서버 점검하기'))
    await act(async () => start('서버 점검\n암호: hunter2'))
    const source = screen.getByLabelText<HTMLTextAreaElement>('보낼 내용')
    expect(source.value).toBe('서버 점검\n암호: hunter2')
    await settle()
    expect(ai.fake().chats).toEqual([])
    await act(async () => fireEvent.change(source, { target: { value: '서버 점검' } }))
    await act(async () => fireEvent.click(screen.getByRole('button', { name: /보내기/ })))
    await eventually('the answer in the preview', () => expect(itemTexts()).toEqual(['서버 점검하기']))
    expect(JSON.stringify(ai.fake().chats[0].body)).not.toContain('hunter2')
    await act(async () => fireEvent.click(screen.getByRole('button', { name: /적용/ })))
    await settle()
    // The board's scroll box has no size in jsdom: the new-card place is the canvas corner.
    expect(props.controller.onCreateItem).toHaveBeenCalledWith('todo', '배포', { x: 0, y: 0 }, '- [ ] 서버 점검하기')
    expect(props.controller.onAddDep).not.toHaveBeenCalled()
  })
})
