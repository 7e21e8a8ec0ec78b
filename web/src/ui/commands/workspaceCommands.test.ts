import { afterEach, describe, expect, it, vi } from 'vitest'
import { WORKSPACE_COMMANDS, type WorkspaceCommandContext } from './workspaceCommands'

afterEach(() => vi.unstubAllGlobals())

const clipboardTodo = WORKSPACE_COMMANDS.find((command) => command.id === 'board.clipboardTodo')!

function context(name: string, log: string[], hook: boolean): WorkspaceCommandContext {
  return {
    createCard: (kind) => void log.push(`${name} create ${kind}`),
    clipboardTodo: (text) => {
      log.push(`${name} todo ${text}`)
      return hook
    },
  } as WorkspaceCommandContext
}

describe('Ctrl+T', () => {
  it.each([
    ['text goes to the board registered once the clipboard answered', '  회의 준비 ', true, ['now todo 회의 준비']],
    ['without a todo hook then, an empty todo is made', '회의 준비', false, ['now todo 회의 준비', 'now create todo']],
    ['a blank clipboard makes an empty todo', ' \n', true, ['now create todo']],
  ])('%s', async (_name, text, hook, expected) => {
    let answer: (text: string) => void = () => undefined
    vi.stubGlobal('navigator', { clipboard: { readText: () => new Promise<string>((resolve) => (answer = resolve)) } })
    const log: string[] = []
    const now = context('now', log, hook)
    // The key's context is the one of the render when the key came; the board changes while the clipboard is read.
    const atKey = { ...context('then', log, true), latest: () => now }
    clipboardTodo.run(atKey)
    answer(text)
    await vi.waitFor(() => expect(log).toEqual(expected))
  })
})
