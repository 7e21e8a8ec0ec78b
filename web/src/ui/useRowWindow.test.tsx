// @vitest-environment jsdom
import { act, cleanup, fireEvent, render } from '@testing-library/react'
import { useRef } from 'react'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { useRowWindow } from './useRowWindow'

let boxHeight = 0
function List({ present }: { present: boolean }) {
  const box = useRef<HTMLDivElement>(null)
  const rows = useRowWindow(box, 100, 10, present)
  if (!present) return <div data-shown={rows.shown} />
  return <div className="box" ref={box} data-shown={rows.shown} onScroll={rows.measure} />
}
const shown = () => document.querySelector('[data-shown]')!.getAttribute('data-shown')

afterEach(() => {
  cleanup()
  vi.restoreAllMocks()
})

describe('the rows a long list draws', () => {
  it('fills the box and a box more, grows on scrolling and never shrinks', async () => {
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(() => boxHeight)
    boxHeight = 0
    const list = render(<List present={false} />)
    expect(shown()).toBe('0')
    boxHeight = 0
    list.rerender(<List present />)
    // Nothing laid out yet: every row.
    expect(shown()).toBe('100')
    boxHeight = 200
    const box = document.querySelector<HTMLElement>('.box')!
    await act(async () => fireEvent.scroll(box))
    expect(shown()).toBe('40')
    box.scrollTop = 300
    await act(async () => fireEvent.scroll(box))
    expect(shown()).toBe('70')
    box.scrollTop = 0
    await act(async () => fireEvent.scroll(box))
    expect(shown()).toBe('70')
  })

  it('measures a box that comes onto the page later', () => {
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(() => 50)
    const list = render(<List present={false} />)
    list.rerender(<List present />)
    expect(shown()).toBe('10')
  })
})
