// @vitest-environment jsdom
import { cleanup, fireEvent, render } from '@testing-library/react'
import { afterEach, describe, expect, it, vi } from 'vitest'
import type { ItemObject } from '../../data/api'
import { memoTaskMarks } from '../../data/memoTasks'
import { makeItem } from '../testing/boardFixture'
import { BoardCard } from './BoardCard'
import type { CardHandlers } from './cardHandlers'

afterEach(cleanup)

const MEMO = [
  '# 회의',
  '오늘 논의한 내용. [안건](https://example.com/agenda)',
  '',
  '- 참석자 정리',
  '- [ ] 견적서 보내기',
  '- [x] 회의실 예약',
  '',
  '| 항목 | 담당 |',
  '| --- | --- |',
  '| 예산 | 민지 |',
].join('\n')

function drawCard(fields: Partial<ItemObject>) {
  const item = makeItem(7, { title: '회의록', content: '', created_at: '2025-01-31 09:00:00', ...fields })
  const toggle = vi.fn()
  const handlers = new Proxy({ toggleChecklistItem: toggle }, { get: (target, key) => target[key as 'toggleChecklistItem'] ?? vi.fn() })
  const { container } = render(
    <BoardCard item={item} x={0} y={0} w={260} h={200} z={undefined} accent="red" dragging={false} selected={false}
      dropMove={false} snapTarget={false} menuOpen={false} xref={null} xrefAccent={undefined} handlers={handlers as unknown as CardHandlers} />,
  )
  return { container, item, toggle }
}

describe('memo card', () => {
  it('renders the memo as markdown with live task boxes that name their place in the text', () => {
    const { container, item, toggle } = drawCard({ content: MEMO })
    const content = container.querySelector('.board-card-content')!
    expect(content.querySelector('h1')?.textContent).toBe('회의')
    expect(content.querySelector('table')).not.toBeNull()
    expect(content.querySelector('a')?.getAttribute('href')).toBe('https://example.com/agenda')
    expect(content.querySelector('.board-card-check')).toBeNull()
    // The content box's styles look at its direct children.
    expect(content.querySelector(':scope > .md-body')).not.toBeNull()
    expect(container.querySelector('.board-card-progress-count')?.textContent).toBe('1/2')

    const boxes = [...content.querySelectorAll<HTMLInputElement>('input[type="checkbox"]')]
    expect(boxes.map((box) => [box.checked, box.disabled])).toEqual([[false, false], [true, false]])
    fireEvent.click(boxes[1])
    expect(toggle).toHaveBeenCalledWith(item, 1)
    // The box waits for the saved content instead of flipping on its own.
    expect(boxes[1].checked).toBe(true)
  })

  it.each([
    'one task\n- [ ] only',
    '> - [x] quoted\n1. [ ] numbered\n    - [x] nested\n- [x]glued',
    '```\n- [ ] in code\n```\n- [ ] after',
    'para\n\n    - [x] code block\n- [ ] real',
  ])('numbers the boxes as the rendered text shows them: %j', (content) => {
    const { container } = drawCard({ content })
    const shown = [...container.querySelectorAll<HTMLInputElement>('.board-card-content input[type="checkbox"]')]
    expect(shown.map((box) => box.checked)).toEqual(memoTaskMarks(content))
  })
})

describe('a card it cannot draw', () => {
  it('shows the fault in its own box while the card beside it draws', () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined)
    const broken = drawCard({ id: 8, content: 42 as unknown as string })
    const fine = drawCard({ id: 9, content: '멀쩡한 카드' })
    const fault = broken.container.querySelector('[data-item-id="8"]')!
    expect(fault.getAttribute('role')).toBe('alert')
    expect(fault.textContent).toMatch(/^카드를 표시하지 못했습니다: /)
    expect(fine.container.querySelector('[data-item-id="9"] .board-card-content')?.textContent).toContain('멀쩡한 카드')
    expect(errors).toHaveBeenCalled()
    errors.mockRestore()
  })
})
