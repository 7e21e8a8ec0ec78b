// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react'
import { afterEach, expect, it, onTestFinished, vi } from 'vitest'
import { ManualPage } from './ManualPage'

afterEach(cleanup)

const menuItem = (title: string) => screen.getByRole('button', { name: title })
const shownHeading = () => document.querySelector('.manual-content .md-body h1')?.textContent

it('opens at the first chapter and shows the chosen one, marked in the menu', async () => {
  render(<ManualPage onClose={() => undefined} />)
  expect(shownHeading()).toBe('시작하기')
  expect(document.querySelectorAll('.task-settings-menu-item')).toHaveLength(12)
  await act(async () => fireEvent.click(menuItem('단축키')))
  expect(shownHeading()).toBe('단축키')
  expect(menuItem('단축키').classList.contains('active')).toBe(true)
  expect(menuItem('시작하기').classList.contains('active')).toBe(false)
})

it('lists search hits by chapter and section, and a hit opens its chapter at the section', async () => {
  const scrolled: string[] = []
  const scrollIntoView = vi.fn(function (this: Element) {
    scrolled.push(this.textContent ?? '')
  })
  const original = Element.prototype.scrollIntoView
  Element.prototype.scrollIntoView = scrollIntoView
  onTestFinished(() => {
    Element.prototype.scrollIntoView = original
  })
  render(<ManualPage onClose={() => undefined} />)
  await act(async () => fireEvent.change(screen.getByLabelText('도움말 검색'), { target: { value: '패스키 잠금' } }))
  const hit = screen.getAllByRole('button', { name: /^8\. 데이터 동기화 › / })[0]
  const section = hit.querySelector('.manual-result-title')!.textContent!.split(' › ').at(-1)!
  await act(async () => fireEvent.click(hit))
  expect(shownHeading()).toBe('기기 간 동기화')
  expect(screen.getByLabelText<HTMLInputElement>('도움말 검색').value).toBe('')
  expect(scrolled).toEqual([section])

  await act(async () => fireEvent.change(screen.getByLabelText('도움말 검색'), { target: { value: 'zzqxv' } }))
  expect(screen.getByText('검색 결과가 없습니다')).not.toBeNull()
})

it('closes on Escape unless a layer above took the key first', async () => {
  const onClose = vi.fn()
  render(<ManualPage onClose={onClose} />)
  const taken = (event: KeyboardEvent) => event.preventDefault()
  document.addEventListener('keydown', taken)
  fireEvent.keyDown(document.body, { key: 'Escape' })
  document.removeEventListener('keydown', taken)
  expect(onClose).not.toHaveBeenCalled()
  fireEvent.keyDown(document.body, { key: 'Escape' })
  expect(onClose).toHaveBeenCalledTimes(1)
})
