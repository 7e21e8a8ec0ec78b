// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { chatAppServices } from '../ai/chat/appServices'
import { CHAT_TOOLS } from '../ai/chat/chatToolRegistry'
import { useTestKit } from '../data/testing/testKit'
import { chatPart } from './workspaceParts'

// The chat's chunk is transformed on first import, which takes a while on a busy machine.
vi.setConfig({ testTimeout: 90_000 })

useTestKit()
afterEach(() => cleanup())

const noop = () => undefined

describe('the chat in a chunk of its own', () => {
  it('a click on the launcher before the chunk arrived opens the chat once it has, with every tool family registered and the manual handed to them', async () => {
    render(<chatPart.Part onOpenFolder={noop} onOpenItem={noop} />)
    // The stand-in is there at once, under the chat's own name.
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'AI 채팅' })))

    await screen.findByText('무엇이든 물어보세요.', undefined, { timeout: 80_000 })
    expect(screen.getByRole('button', { name: '채팅 닫기' })).not.toBeNull()
    const names = CHAT_TOOLS.map((tool) => tool.name)
    for (const name of ['search_notes', 'read_manual', 'list_calendar_events', 'get_work_status']) expect(names).toContain(name)
    expect(chatAppServices.current.helpEntry).not.toBe('')
  })

  it('once arrived, a later mount starts closed', async () => {
    await chatPart.preload()
    render(<chatPart.Part onOpenFolder={noop} onOpenItem={noop} />)
    expect(screen.queryByText('무엇이든 물어보세요.')).toBeNull()
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'AI 채팅' })))
    expect(screen.queryByText('무엇이든 물어보세요.')).not.toBeNull()
  })
})
