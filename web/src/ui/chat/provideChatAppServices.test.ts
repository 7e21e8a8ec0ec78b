import { afterEach, describe, expect, it } from 'vitest'
import { readManualTool } from '../../ai/chat/tools/readManualTool'
import { makeToolContext } from '../../ai/chat/testing/toolContext'
import { useTestKit } from '../../data/testing/testKit'
import { provideChatAppServices } from './provideChatAppServices'

useTestKit()
let restore: () => void = () => undefined
afterEach(() => restore())

describe('the chat reading the real manual', () => {
  it('finds the sync chapter for a question about sync', async () => {
    restore = provideChatAppServices()
    const result = await readManualTool.run({ topic: '동기화' }, makeToolContext('도움말에서 동기화 설명 찾아줘'))
    expect(result.grounded).toBe(true)
    expect(result.content).toMatch(/^\[앱 도움말 발췌\]/)
    expect(result.content).toMatch(/--- \d+장 [^\n]*동기화[^\n]* ---/)
    expect(result.content).toContain('도움말 전체 장 목록:')
  })
})
