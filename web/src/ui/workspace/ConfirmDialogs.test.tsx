// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react'
import { afterEach, describe, expect, it } from 'vitest'
import { ConfirmDialogs } from './ConfirmDialogs'
import { useConfirmStack, type ConfirmStack } from './confirmStack'

let stack: ConfirmStack

function Harness() {
  stack = useConfirmStack()
  return <ConfirmDialogs stack={stack} />
}

function ask(message: string, options = {}) {
  const answers: boolean[] = []
  act(() => {
    void stack.confirm(message, 'delete', options).then((yes) => answers.push(yes))
  })
  return answers
}

const messages = () => [...document.querySelectorAll('.task-confirm-message')].map((node) => node.textContent)
const boxes = () => [...document.querySelectorAll<HTMLElement>('.task-confirm-modal')]

afterEach(cleanup)

describe('confirmation stack', () => {
  it('offsets stacked dialogs by 24 px and lets Escape and the overlay answer only the top one', async () => {
    render(<Harness />)
    const first = ask('first')
    const second = ask('second')
    const third = ask('third')
    expect(messages()).toEqual(['first', 'second', 'third'])
    expect(boxes().map((box) => box.style.transform)).toEqual(['translate(0px, 0px)', 'translate(24px, 24px)', 'translate(48px, 48px)'])

    await act(async () => fireEvent.keyDown(window, { key: 'Escape' }))
    expect(messages()).toEqual(['first', 'second'])
    expect(third).toEqual([false])

    // A press on a lower dialog's overlay does nothing; the top one's answers no.
    const overlays = document.querySelectorAll('.task-confirm-overlay')
    await act(async () => fireEvent.pointerDown(overlays[0]))
    expect(messages()).toEqual(['first', 'second'])
    await act(async () => fireEvent.pointerDown(overlays[1]))
    expect(messages()).toEqual(['first'])
    expect([first, second]).toEqual([[], [false]])
  })

  it('keeps a keep-on-confirm dialog after yes until its caller removes it', async () => {
    render(<Harness />)
    const kept = ask('kept', { keepOnConfirm: true })
    expect(screen.getByText('취소')).toBe(document.activeElement)
    await act(async () => fireEvent.click(screen.getByText('삭제')))
    expect(kept).toEqual([true])
    expect(messages()).toEqual(['kept'])
    // Answered already: a second click or Escape changes nothing.
    await act(async () => fireEvent.keyDown(window, { key: 'Escape' }))
    expect(messages()).toEqual(['kept'])
    const next = ask('next')
    act(() => stack.removeKept())
    expect(messages()).toEqual(['next'])
    expect(next).toEqual([])
  })

  it('places an anchored dialog by its point, kept clear of the window edges', () => {
    render(<Harness />)
    window.innerWidth = 1000
    ask('near the right edge', { anchor: { x: 990, y: 100 } })
    const box = boxes()[0]
    expect([box.style.left, box.style.top, box.style.transform]).toEqual(['802px', '220px', 'translate(-50%, -100%)'])
    expect(document.querySelector('.task-confirm-overlay')!.classList.contains('anchored')).toBe(true)
  })
})
