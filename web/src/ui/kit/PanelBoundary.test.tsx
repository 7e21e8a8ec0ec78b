// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react'
import { afterEach, expect, it, vi } from 'vitest'
import { PanelBoundary } from './PanelBoundary'

afterEach(cleanup)

it('keeps a render fault in its panel, beside a panel that works, until a retry draws it anew', () => {
  const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined)
  let fails = true
  function Flaky() {
    if (fails) throw new TypeError('row.title.trim is not a function')
    return <p>할일 목록</p>
  }
  render(
    <>
      <PanelBoundary name="todo panel">
        <Flaky />
      </PanelBoundary>
      <PanelBoundary name="sidebar">
        <p>폴더 목록</p>
      </PanelBoundary>
    </>,
  )
  expect(screen.getByRole('alert').textContent).toContain('이 영역을 표시하지 못했습니다: row.title.trim is not a function')
  expect(screen.getByText('폴더 목록')).toBeTruthy()
  expect(errors.mock.calls.some((call) => String(call[0]).includes('todo panel'))).toBe(true)

  fails = false
  fireEvent.click(screen.getByRole('button', { name: '다시 시도' }))
  expect(screen.getByText('할일 목록')).toBeTruthy()
  expect(screen.queryByRole('alert')).toBeNull()
  errors.mockRestore()
})
