// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { api } from '../../data/api'
import { useTestKit } from '../../data/testing/testKit'
import { ChatContextPicker } from './ChatContextPicker'

const runtime = vi.hoisted(() => ({ mobile: false }))
vi.mock('../../data/runtime', async (original) => {
  const actual = await original<typeof import('../../data/runtime')>()
  return {
    ...actual,
    get IS_MOBILE() {
      return runtime.mobile
    },
  }
})

useTestKit()
afterEach(() => {
  cleanup()
  runtime.mobile = false
  window.innerWidth = 1024
})

describe('ChatContextPicker', () => {
  it('disables the rest at five references while a chosen one can still be unchecked', async () => {
    const top = await api.createProject({ name: '업무' })
    await api.createProject({ name: '하위', parent_id: top.id })
    for (let n = 0; n < 6; n++) await api.createProjectItem(top.id, { kind: n === 0 ? 'todo' : 'memo', title: `카드 ${n}`, content: `![그림](/a.png)\n\n첫 줄 ${n}` })
    const onConfirm = vi.fn()
    render(<ChatContextPicker initial={[]} onConfirm={onConfirm} onClose={() => {}} />)
    expect(document.activeElement).toBe(screen.getByRole('dialog', { name: '참조 첨부' }))
    fireEvent.click(await screen.findByText('업무'))
    const cards = await screen.findAllByRole('button', { name: /카드 \d/ })
    expect(cards).toHaveLength(6)
    expect(within(cards[1]).getByText('첫 줄 1')).toBeTruthy()
    for (const card of cards.slice(0, 4)) fireEvent.click(card)
    fireEvent.click(screen.getAllByRole('button', { name: '폴더 첨부 (하위 폴더 포함)' })[1])
    expect(screen.getByText('5/5 선택')).toBeTruthy()
    expect((cards[4] as HTMLButtonElement).disabled).toBe(true)
    expect(screen.getAllByRole('button', { name: '폴더 첨부 (하위 폴더 포함)' }).map((button) => (button as HTMLButtonElement).disabled)).toEqual([true])
    fireEvent.click(cards[0])
    expect(screen.getByText('4/5 선택')).toBeTruthy()
    expect((cards[4] as HTMLButtonElement).disabled).toBe(false)
    fireEvent.click(screen.getByRole('button', { name: '확인' }))
    expect(onConfirm.mock.calls[0][0].map((ref: { type: string; title: string }) => `${ref.type}:${ref.title}`)).toEqual([
      'item:카드 1', 'item:카드 2', 'item:카드 3', 'folder:하위',
    ])
  })

  it('closes on Escape and on the backdrop, leaving the references as they were', async () => {
    const onClose = vi.fn()
    const onConfirm = vi.fn()
    render(<ChatContextPicker initial={[{ type: 'folder', id: 1, title: 'x' }]} onConfirm={onConfirm} onClose={onClose} />)
    expect(await screen.findByText('폴더가 없습니다')).toBeTruthy()
    expect(screen.getByText('1/5 선택')).toBeTruthy()
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' })
    fireEvent.pointerDown(document.querySelector('.task-modal-overlay')!)
    expect(onClose).toHaveBeenCalledTimes(2)
    expect(onConfirm).not.toHaveBeenCalled()
  })

  describe('on the phone', () => {
    const sections = () =>
      [...document.querySelectorAll('.chat-ctx-section-head')].map((head) => `${head.textContent}:${head.getAttribute('aria-expanded')}`)

    async function openOnPhone(width: number) {
      runtime.mobile = true
      window.innerWidth = width
      const top = await api.createProject({ name: '업무' })
      await api.createProjectItem(top.id, { kind: 'memo', title: '회의록', content: '' })
      render(<ChatContextPicker initial={[]} onConfirm={() => {}} onClose={() => {}} />)
      await screen.findByText('업무')
    }

    it('on a narrow screen opening a folder closes the folder section and opens its cards', async () => {
      await openOnPhone(390)
      expect(sections()).toEqual(['폴더:true', '메모:false'])
      fireEvent.click(screen.getByRole('button', { name: '메모' }))
      expect(screen.getByText('위에서 폴더를 선택하세요')).toBeTruthy()
      fireEvent.click(screen.getByText('업무'))
      expect(sections()).toEqual(['폴더:false', "'업무' 메모:true"])
      expect(await screen.findByRole('button', { name: /회의록/ })).toBeTruthy()
      fireEvent.click(screen.getByRole('button', { name: '폴더' }))
      expect(sections()).toEqual(['폴더:true', "'업무' 메모:true"])
    })

    it('on a wide screen keeps both sections open side by side', async () => {
      await openOnPhone(700)
      expect(document.querySelector('.chat-ctx-accordion.chat-ctx-wide')).toBeTruthy()
      expect(screen.getByText('왼쪽에서 폴더를 선택하세요')).toBeTruthy()
      fireEvent.click(screen.getByText('업무'))
      expect(sections()).toEqual(['폴더:true', "'업무' 메모:true"])
    })
  })
})
