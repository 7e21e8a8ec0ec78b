import { afterEach, describe, expect, it } from 'vitest'
import type { ChatTool } from './chatTool'
import { availableChatTools, CHAT_TOOLS, registerChatTools } from './chatToolRegistry'

const tool = (name: string, isAvailable?: () => Promise<boolean>): ChatTool => ({
  name,
  description: name,
  parameters: { type: 'object', properties: {} },
  run: async () => ({ content: '' }),
  isAvailable,
})

const removals: (() => void)[] = []
afterEach(() => removals.splice(0).forEach((remove) => remove()))

describe('the chat tool registry', () => {
  it('keeps the catalogue order whatever order the families register in, with unknown names last', () => {
    removals.push(registerChatTools([tool('my_test_tool'), tool('list_shared_notes'), tool('create_note')]))
    removals.push(registerChatTools([tool('search_notes'), tool('open_app_screen')]))
    expect(CHAT_TOOLS.map((entry) => entry.name)).toEqual(['search_notes', 'create_note', 'open_app_screen', 'list_shared_notes', 'my_test_tool'])
    removals.pop()!()
    expect(CHAT_TOOLS.map((entry) => entry.name)).toEqual(['create_note', 'list_shared_notes', 'my_test_tool'])
  })

  it('offers a tool whose check fails, and not one whose check says no', async () => {
    const tools = [tool('a', async () => false), tool('b', () => Promise.reject(new Error('offline'))), tool('c')]
    expect((await availableChatTools(tools)).map((entry) => entry.name)).toEqual(['b', 'c'])
  })
})
