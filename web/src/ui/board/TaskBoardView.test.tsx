// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { updateAppSettings } from '../../data/settings/settingsStore'
import { clearSentShares, recordShared } from '../../data/share/shareState'
import { useTestKit } from '../../data/testing/testKit'
import '../testing/jsdomLayout'
import { boardProps, makeItem } from '../testing/boardFixture'
import { TaskBoardView } from './TaskBoardView'
import { LISTENING_TEXT } from '../../voice/VoiceMemoModal'
import { VOICE_MEMO_DISCARD_MS, VOICE_MEMO_NEEDS_KEY } from './useVoiceMemoCard'

// Every memo card renders its content through Markdown, so its renders count the card's renders.
const renders = vi.hoisted(() => new Map<string, number>())
vi.mock('../markdown/Markdown', () => ({
  Markdown: ({ text }: { text: string }) => {
    renders.set(text, (renders.get(text) ?? 0) + 1)
    return <div>{text}</div>
  },
}))

const cardOf = (id: number) => document.querySelector<HTMLElement>(`.board-card[data-item-id="${id}"]`)!

// jsdom lays nothing out: the board and its canvas cover the window from the top-left corner.
beforeEach(() => {
  renders.clear()
  localStorage.clear()
  vi.spyOn(Element.prototype, 'getBoundingClientRect').mockReturnValue({
    left: 0, top: 0, right: 3000, bottom: 2000, width: 3000, height: 2000, x: 0, y: 0, toJSON: () => ({}),
  } as DOMRect)
})

afterEach(() => {
  cleanup()
  vi.restoreAllMocks()
})

async function drag(card: HTMLElement, from: { x: number; y: number }, to: { x: number; y: number }, shiftKey = false) {
  await act(async () => {
    fireEvent.pointerDown(card, { button: 0, pointerId: 1, clientX: from.x, clientY: from.y, shiftKey })
    fireEvent.pointerMove(card, { pointerId: 1, clientX: to.x, clientY: to.y })
    fireEvent.pointerUp(card, { pointerId: 1, clientX: to.x, clientY: to.y })
  })
}

describe('moving cards', () => {
  it('re-renders only the moved card and saves it as a hand move on the grid', async () => {
    const props = boardProps([makeItem(1), makeItem(2), makeItem(3)])
    render(<TaskBoardView {...props} />)
    const before = new Map(renders)
    await drag(cardOf(2), { x: 610, y: 110 }, { x: 733, y: 158 })
    expect(props.controller.onMoveItem).toHaveBeenCalledWith(2, 725, 150)
    expect(cardOf(2).style.left).toBe('725px')
    expect(renders.get('content-1')).toBe(before.get('content-1'))
    expect(renders.get('content-3')).toBe(before.get('content-3'))
    expect(renders.get('content-2')!).toBeGreaterThan(before.get('content-2')!)
  })

  it('opens the editor on a release within 3 px and moves the card at 4 px', async () => {
    const props = boardProps([makeItem(1)])
    render(<TaskBoardView {...props} />)
    await drag(cardOf(1), { x: 310, y: 110 }, { x: 313, y: 110 })
    expect(props.controller.onMoveItem).not.toHaveBeenCalled()
    expect(document.querySelector('.board-card-editor')).not.toBeNull()
    expect(cardOf(1)).toBeNull()
    // The open card is remembered as the folder's last view; the next board opens it again.
    cleanup()
    render(<TaskBoardView {...props} />)
    expect(document.querySelector('.board-card-editor')).not.toBeNull()
    cleanup()
    localStorage.clear()
    const again = boardProps([makeItem(1)])
    render(<TaskBoardView {...again} />)
    await drag(cardOf(1), { x: 310, y: 110 }, { x: 314, y: 110 })
    expect(document.querySelector('.board-card-editor')).toBeNull()
    expect(again.controller.onMoveItem).toHaveBeenCalledWith(1, 305, 100)
  })

  it('drags a Shift-selected group together through the batch path, and a press on another card drops the group', async () => {
    const props = boardProps([makeItem(1), makeItem(2), makeItem(3)])
    render(<TaskBoardView {...props} />)
    await drag(cardOf(1), { x: 310, y: 110 }, { x: 310, y: 110 }, true)
    await drag(cardOf(2), { x: 610, y: 110 }, { x: 610, y: 110 }, true)
    expect([...document.querySelectorAll('.board-card.selected')].map((node) => node.getAttribute('data-item-id'))).toEqual(['1', '2'])
    await drag(cardOf(1), { x: 310, y: 110 }, { x: 350, y: 130 })
    expect(props.controller.onBulkMove).toHaveBeenCalledWith(
      [
        { item_id: 1, pos_x: 340, pos_y: 120 },
        { item_id: 2, pos_x: 640, pos_y: 120 },
      ],
      true,
    )
    await drag(cardOf(3), { x: 910, y: 110 }, { x: 950, y: 110 })
    expect(props.controller.onMoveItem).toHaveBeenCalledWith(3, 940, 100)
    expect(document.querySelectorAll('.board-card.selected')).toHaveLength(0)
  })
})

describe('rubber band', () => {
  it('selects exactly the cards the band overlaps, and a click on the canvas clears the selection', async () => {
    const at = (id: number, x: number, y: number) => makeItem(id, { pos_x: x, pos_y: y })
    render(<TaskBoardView {...boardProps([at(1, 100, 120), at(2, 128, 148), at(3, 156, 176), at(4, 900, 900)])} />)
    const canvas = document.querySelector<HTMLElement>('.board-canvas')!
    await drag(canvas, { x: 60, y: 90 }, { x: 200, y: 200 })
    const selected = () => [...document.querySelectorAll('.board-card.selected')].map((node) => node.getAttribute('data-item-id'))
    expect(selected()).toEqual(['1', '2', '3'])
    await drag(canvas, { x: 1500, y: 1500 }, { x: 1500, y: 1500 })
    expect(selected()).toEqual([])
  })
})

describe('card actions', () => {
  it.each([
    ['ticking the last open entry completes the todo', '- [x] a\n- [ ] b', false, 1, true],
    ['unticking an entry of a completed todo reopens it', '- [x] a\n- [x] b', true, 0, false],
    ['ticking one of several leaves completed alone', '- [ ] a\n- [ ] b', false, 0, undefined],
  ])('%s, in the same patch as the content', async (_case, content, completed, index, expected) => {
    const props = boardProps([makeItem(1, { kind: 'todo', content, completed })])
    render(<TaskBoardView {...props} />)
    await act(async () => fireEvent.click(cardOf(1).querySelectorAll<HTMLInputElement>('.board-card-check input')[index]))
    const [id, patch] = vi.mocked(props.controller.onPatchItem).mock.calls[0]
    expect(id).toBe(1)
    expect(patch.completed).toBe(expected)
    expect(patch.content?.split('\n')[index]).toMatch(completed && !expected ? /^- \[ \] / : /^- \[x\] .*<!--done:/)
  })

  it('hides a card with the cards it leads to, over a cycle, and reports the count', async () => {
    const items = [makeItem(1, { title: '회의' }), makeItem(2, { kind: 'todo' }), makeItem(3, { hidden: true })]
    const props = boardProps(items, [
      { id: 1, from_item_id: 1, to_item_id: 2 },
      { id: 2, from_item_id: 2, to_item_id: 1 },
      { id: 3, from_item_id: 2, to_item_id: 3 },
    ])
    render(<TaskBoardView {...props} />)
    await act(async () => fireEvent.click(cardOf(1).querySelector('.board-card-menu-btn')!))
    await act(async () => fireEvent.click(document.querySelector('[title="카드 숨기기 (연결된 메모 포함)"]')!))
    expect(vi.mocked(props.controller.onPatchItem).mock.calls).toEqual([
      [1, { hidden: true }],
      [2, { hidden: true }],
    ])
    expect(document.querySelector('.board-hide-toast')!.textContent).toBe("'회의' 카드가 숨김 처리되었습니다 (연결된 하위 카드 1개 포함)")
  })
})

describe('drawing only the cards near the view', () => {
  // A scroll box of 1000 x 600 pixels, which jsdom would otherwise report as unsized.
  function sizeScrollBoxes() {
    vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockImplementation(function (this: HTMLElement) {
      return this.classList.contains('board-scroll') ? 1000 : 0
    })
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (this: HTMLElement) {
      return this.classList.contains('board-scroll') ? 600 : 0
    })
  }
  const drawnIds = () => [...document.querySelectorAll('.board-card')].map((node) => Number(node.getAttribute('data-item-id')))
  const cards = [
    makeItem(1, { pos_x: 100, pos_y: 100 }),
    makeItem(2, { pos_x: 1300, pos_y: 100 }),
    makeItem(3, { pos_x: 2600, pos_y: 100 }),
    makeItem(4, { pos_x: 100, pos_y: 1800 }),
  ]

  it('draws the cards within a margin of the view, and those scrolled to', async () => {
    sizeScrollBoxes()
    render(<TaskBoardView {...boardProps(cards)} />)
    expect(drawnIds()).toEqual([1, 2])
    const scroll = document.querySelector<HTMLElement>('.board-scroll')!
    await act(async () => {
      scroll.scrollLeft = 1800
      fireEvent.scroll(scroll)
    })
    expect(drawnIds()).toEqual([2, 3])
  })

  it('paints the cards on screen first and fills in those of the margin right after', async () => {
    sizeScrollBoxes()
    render(<TaskBoardView {...boardProps(cards)} />)
    const titled = () =>
      [...document.querySelectorAll('.board-card')]
        .filter((node) => node.querySelector('.board-card-title'))
        .map((node) => Number(node.getAttribute('data-item-id')))
    expect(drawnIds()).toEqual([1, 2])
    expect(titled()).toEqual([1])
    await waitFor(() => expect(titled(), 'the margin card filled in after the first paint').toEqual([1, 2]))
    expect(drawnIds()).toEqual([1, 2])
  })

  it('leaves the hover-only resize grips out of the first frame and adds working ones right after', async () => {
    sizeScrollBoxes()
    const props = boardProps(cards)
    render(<TaskBoardView {...props} />)
    const gripped = () => [...document.querySelectorAll('.board-card-resize')].map((grip) => Number(grip.closest('.board-card')!.getAttribute('data-item-id')))
    expect(gripped()).toEqual([])
    await waitFor(() => expect(gripped(), 'the grips added after the first paint').toEqual([1, 2]))
    const grip = cardOf(1).querySelector('.board-card-resize')!
    await act(async () => {
      fireEvent.pointerDown(grip, { button: 0, pointerId: 2, clientX: 360, clientY: 190 })
      fireEvent.pointerMove(grip, { pointerId: 2, clientX: 400, clientY: 230 })
      fireEvent.pointerUp(grip, { pointerId: 2, clientX: 400, clientY: 230 })
    })
    expect(props.controller.onResizeItem).toHaveBeenCalledWith(1, { card_w: 300, card_h: 130 })
  })

  it('keeps drawing a dragged card while it is carried out of the drawn area', async () => {
    sizeScrollBoxes()
    const props = boardProps(cards)
    render(<TaskBoardView {...props} />)
    await act(async () => {
      fireEvent.pointerDown(cardOf(1), { button: 0, pointerId: 1, clientX: 110, clientY: 110 })
      fireEvent.pointerMove(cardOf(1), { pointerId: 1, clientX: 110, clientY: 1510 })
    })
    expect(cardOf(1).style.top).toBe('1500px')
    await act(async () => fireEvent.pointerUp(cardOf(1), { pointerId: 1, clientX: 110, clientY: 1510 }))
    expect(props.controller.onMoveItem).toHaveBeenCalledWith(1, 100, 1500)
  })
})

describe('editor frames', () => {
  it.each([
    ['closing saves the moved frame as the card position', '.board-editor-close', true],
    ['deleting the card saves nothing for it', '.board-editor-delete', false],
  ])('%s', async (_case, button, saved) => {
    const props = boardProps([makeItem(1)])
    render(<TaskBoardView {...props} />)
    await drag(cardOf(1), { x: 310, y: 110 }, { x: 310, y: 110 })
    const frame = document.querySelector<HTMLElement>('.board-card-editor')!
    await drag(frame, { x: 400, y: 200 }, { x: 480, y: 260 })
    await act(async () => fireEvent.click(frame.querySelector(button)!))
    expect(document.querySelector('.board-card-editor')).toBeNull()
    expect(vi.mocked(props.controller.onMoveItem).mock.calls.length > 0).toBe(saved)
  })
})

describe('voice memo', () => {
  const kit = useTestKit()
  const memo = makeItem(9, { title: '', content: '' })

  beforeEach(() => {
    kit.bridge.handle('stt_rt_start', () => 1)
    kit.bridge.handle('stt_rt_stop', () => null)
  })
  afterEach(() => vi.useRealTimers())

  async function shellSays(...events: object[]) {
    for (const event of events) kit.bridge.emitFromShell('stt-rt', { session: 1, ...event })
    if (vi.isFakeTimers()) await act(async () => vi.advanceTimersByTime(0))
    await act(() => kit.bridge.settle())
  }

  async function recordVoiceMemo() {
    await updateAppSettings({ task_openai_api_key: 'sk-search' })
    const props = boardProps([])
    props.controller.onCreateItem = vi.fn(async () => memo)
    const view = render(<TaskBoardView {...props} />)
    fireEvent.click(screen.getByTitle(/^음성 메모 — /))
    await screen.findByText(LISTENING_TEXT)
    return { props, view }
  }

  async function closeAndWait(ms: number) {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    fireEvent.click(screen.getByRole('button', { name: '완료' }))
    await act(async () => vi.advanceTimersByTime(ms))
  }

  it('asks for a key first and creates nothing without one', async () => {
    const props = boardProps([])
    render(<TaskBoardView {...props} />)
    fireEvent.click(screen.getByTitle(/^음성 메모 — /))
    expect(await screen.findByText(VOICE_MEMO_NEEDS_KEY)).toBeTruthy()
    expect(props.controller.onCreateItem).not.toHaveBeenCalled()
  })

  it('creates a memo and saves the whole transcript as each piece arrives', async () => {
    const { props } = await recordVoiceMemo()
    expect(props.controller.onCreateItem).toHaveBeenCalledWith('memo', '', expect.objectContaining({ x: expect.any(Number) }))
    await shellSays({ kind: 'completed', item: 'a', text: '장 보기 목록' }, { kind: 'completed', item: 'b', text: '  ' }, { kind: 'completed', item: 'c', text: '우유와 빵' })
    expect(props.controller.onPatchItem).toHaveBeenCalledTimes(2)
    expect(props.controller.onPatchItem).toHaveBeenLastCalledWith(9, { content: '장 보기 목록 우유와 빵' })
  })

  it.each([
    ['a memo closed without speech goes', [], true],
    ['a memo whose last piece comes after closing stays', [{ kind: 'completed', item: 'a', text: '늦게 온 말' }], false],
  ])('%s after 3.5 s', async (_name, late, discarded) => {
    const { props } = await recordVoiceMemo()
    await closeAndWait(VOICE_MEMO_DISCARD_MS - 1000)
    await shellSays(...late)
    expect(props.controller.onDiscardItem).not.toHaveBeenCalled()
    await act(async () => vi.advanceTimersByTime(1000))
    expect(vi.mocked(props.controller.onDiscardItem).mock.calls).toEqual(discarded ? [[9]] : [])
  })

  it('keeps a blank memo whose editor opens within the time', async () => {
    const { props, view } = await recordVoiceMemo()
    const withMemo = { ...props, items: [memo] }
    view.rerender(<TaskBoardView {...withMemo} />)
    await closeAndWait(1000)
    const openItem = (id: number) => props.ref.current!.openItem(id)
    act(() => void openItem(9))
    await act(async () => vi.advanceTimersByTime(VOICE_MEMO_DISCARD_MS))
    expect(props.controller.onDiscardItem).not.toHaveBeenCalled()
    expect(document.querySelector('.board-card-editor[data-item-id="9"]')).not.toBeNull()
  })
})

describe('share badges', () => {
  it('marks the cards of shared notes and follows the share state', async () => {
    render(<TaskBoardView {...boardProps([makeItem(1), makeItem(2)])} />)
    const badges = () => [1, 2].map((id) => cardOf(id).querySelector('.board-share-badge')?.getAttribute('title') ?? null)
    expect(badges()).toEqual([null, null])
    act(() => recordShared('uid2', '카드 2', 'content-2', { shareId: 's1', toUserIds: ['lee'], uploadedFiles: 0, skippedFiles: 0 }))
    expect(badges()).toEqual([null, 'lee에게 공유 중'])
    act(() => clearSentShares())
    expect(badges()).toEqual([null, null])
  })
})
