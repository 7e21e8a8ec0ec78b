// @vitest-environment jsdom
import { cleanup, fireEvent, render } from '@testing-library/react'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { makeItem } from '../testing/boardFixture'
import { TaskCardStackView } from './TaskCardStackView'

const item = (id: number) => makeItem(id, { content: `본문 ${id}`, created_at: '2026-03-01 09:00:00' })
const items = Array.from({ length: 20 }, (_, i) => item(i + 1))

afterEach(cleanup)

describe('TaskCardStackView', () => {
  it('draws six cards on each side of the centre with the counts of the rest', () => {
    render(<TaskCardStackView items={items} timeField="created" centerId={11} onCenterChange={vi.fn()} onOpenItem={vi.fn()} onBackgroundPointerDown={vi.fn()} keyboardDisabled={false} />)
    const titles = [...document.querySelectorAll('.stack-card .stack-card-tab-title')].map((node) => node.textContent)
    expect(titles).toEqual(items.slice(4, 17).map((card) => card.title))
    expect(document.querySelector('.stack-card.center .stack-card-tab-title')!.textContent).toBe('카드 11')
    expect(document.querySelector('.stack-more.front')!.textContent).toBe('+5')
    expect(document.querySelector('.stack-more.back')!.textContent).toBe('+4')
    expect(document.querySelector('.stack-position')!.textContent).toBe('11 / 20')
  })

  it('opens the centre card with Enter, but not while the user types', () => {
    const onOpenItem = vi.fn()
    render(
      <>
        <input aria-label="typing" />
        <TaskCardStackView items={items} timeField="created" centerId={3} onCenterChange={vi.fn()} onOpenItem={onOpenItem} onBackgroundPointerDown={vi.fn()} keyboardDisabled={false} />
      </>,
    )
    fireEvent.keyDown(document.querySelector('input')!, { key: 'Enter' })
    expect(onOpenItem).not.toHaveBeenCalled()
    fireEvent.keyDown(window, { key: 'Enter' })
    expect(onOpenItem).toHaveBeenCalledWith(items[2])
  })
})
