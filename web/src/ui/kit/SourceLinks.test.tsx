// @vitest-environment jsdom
import { cleanup, render } from '@testing-library/react'
import { afterEach, describe, expect, it } from 'vitest'
import { SourceLinks } from './SourceLinks'

afterEach(cleanup)

describe('SourceLinks', () => {
  it('names each link by its title, else its address, opening outside the page', () => {
    const { container } = render(
      <SourceLinks sources={[{ title: '환율 해설', url: 'https://a.example/1' }, { title: '', url: 'https://b.example/2' }]} className="meeting-card-sources" />,
    )
    const links = [...container.querySelectorAll<HTMLAnchorElement>('ul.meeting-card-sources > li > a')]
    expect(links.map((link) => [link.textContent, link.getAttribute('href'), link.target, link.rel])).toEqual([
      ['환율 해설', 'https://a.example/1', '_blank', 'noreferrer'],
      ['https://b.example/2', 'https://b.example/2', '_blank', 'noreferrer'],
    ])
  })

  it('draws no list without sources', () => {
    expect(render(<SourceLinks sources={[]} className="board-memo-popover-sources" />).container.innerHTML).toBe('')
  })
})
