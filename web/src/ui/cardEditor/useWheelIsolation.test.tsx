// @vitest-environment jsdom
import { cleanup, render } from '@testing-library/react'
import { useRef } from 'react'
import { afterEach, describe, expect, it } from 'vitest'
import { useWheelIsolation } from './useWheelIsolation'

function Panel() {
  const ref = useRef<HTMLDivElement>(null)
  useWheelIsolation(ref)
  return (
    <div ref={ref} className="panel">
      <div className="list" style={{ overflowY: 'auto' }}>
        <span className="row">row</span>
      </div>
      <span className="plain">plain</span>
    </div>
  )
}

afterEach(cleanup)

// jsdom has no layout: the list is 100 pixels tall with 300 of content, scrolled to `top`.
function layOut(list: HTMLElement, top: number) {
  Object.defineProperties(list, {
    clientHeight: { value: 100, configurable: true },
    scrollHeight: { value: 300, configurable: true },
    scrollTop: { value: top, configurable: true, writable: true },
  })
}

describe('wheel inside a floating panel', () => {
  it.each([
    ['scrolls a list that can go further down', '.row', 0, 40, {}, false],
    ['scrolls a list that can go further up', '.row', 50, -40, {}, false],
    ['stops at the bottom of the list instead of scrolling the board', '.row', 200, 40, {}, true],
    ['stops at the top of the list', '.row', 0, -40, {}, true],
    ['stops where nothing scrolls', '.plain', 0, 40, {}, true],
    ['lets Ctrl with the wheel through to the board zoom', '.plain', 0, 40, { ctrlKey: true }, false],
  ])('%s', (_case, selector, top, deltaY, modifiers, prevented) => {
    const { container } = render(<Panel />)
    layOut(container.querySelector<HTMLElement>('.list')!, top)
    const event = new WheelEvent('wheel', { deltaY, bubbles: true, cancelable: true, ...modifiers })
    container.querySelector(selector)!.dispatchEvent(event)
    expect(event.defaultPrevented).toBe(prevented)
  })
})
