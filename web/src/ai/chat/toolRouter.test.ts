import { afterEach, describe, expect, it, vi } from 'vitest'
import { updateAppSettings } from '../../data/settings/settingsStore'
import { useTestKit } from '../../data/testing/testKit'
import type { JsonAnswer } from '../llmClient'
import type { ChatTool } from './chatTool'
import { CHAT_TOOL_ORDER } from './chatToolRegistry'
import { buildRouterUser, parseRouterGroups, routerSystem, routeTools, TOOL_GROUPS, toolsForGroups, type RouterAsk } from './toolRouter'

useTestKit()
afterEach(() => vi.useRealTimers())

const tool = (name: string): ChatTool => ({ name, description: name, parameters: { type: 'object', properties: {} }, run: async () => ({ content: '' }) })
// What a machine without Google, Notion or the company services offers.
const AVAILABLE = ['search_notes', 'list_app_todos', 'list_holidays', 'fetch_url', 'create_note', 'create_folder', 'get_settings', 'update_settings', 'read_manual', 'ask_user_options', 'open_app_screen'].map(tool)
const names = (tools: readonly ChatTool[]) => tools.map((entry) => entry.name)

describe('parseRouterGroups', () => {
  it.each([
    ['an empty list', { groups: [] }, []],
    ['one group written twice in other forms', { groups: ['Calendar ', 'calendar'] }, ['calendar']],
    ['blank names skipped', { groups: [' ', 'todos'] }, ['todos']],
    ['an unknown name spoils the answer', { groups: ['calendar', 'weather'] }, null],
    ['a list instead of an object', ['todos'], null],
    ['groups that are no list', { groups: 'todos' }, null],
    ['a name that is no text', { groups: ['todos', 3] }, null],
    ['no answer', null, null],
  ])('%s', (_, answer, expected) => expect(parseRouterGroups(answer)).toEqual(expected))
})

describe('toolsForGroups', () => {
  it.each([
    ['no group gives the core tools', [], ['search_notes', 'ask_user_options']],
    ['a group adds its tools in the order of the offer', ['settings', 'todos'], ['search_notes', 'list_app_todos', 'get_settings', 'update_settings', 'ask_user_options']],
    ['a group whose service is not connected offers nothing more', ['calendar'], ['search_notes', 'ask_user_options']],
  ])('%s', (_, keys, expected) => expect(names(toolsForGroups(keys, AVAILABLE))).toEqual(expected))

  it('offers everything when no core tool is available', () => {
    const withoutCore = AVAILABLE.filter((entry) => entry.name !== 'search_notes' && entry.name !== 'ask_user_options')
    expect(names(toolsForGroups(['todos'], withoutCore))).toEqual(names(withoutCore))
  })

  it('every tool of a group is a catalogued tool, and every catalogued tool but the core ones has a group', () => {
    const grouped = TOOL_GROUPS.flatMap((group) => group.tools)
    expect(grouped.filter((name) => !CHAT_TOOL_ORDER.includes(name))).toEqual([])
    expect(CHAT_TOOL_ORDER.filter((name) => !grouped.includes(name))).toEqual(['search_notes', 'ask_user_options'])
  })
})

describe('the router prompt', () => {
  it('lists every group in order and shows only the last four earlier messages, each cut to 200 characters', () => {
    expect(routerSystem().split('\n').filter((line) => line.startsWith('- ')).map((line) => line.slice(2).split(':')[0])).toEqual(TOOL_GROUPS.map((group) => group.key))
    const earlier = [
      { role: 'user' as const, content: '첫 질문' },
      { role: 'assistant' as const, content: '첫 답' },
      { role: 'user' as const, content: '가'.repeat(250) },
      { role: 'assistant' as const, content: '둘째 답' },
      { role: 'user' as const, content: '셋째 질문' },
    ]
    expect(buildRouterUser('다크 모드로 바꿔줘', earlier)).toBe(
      ['어시스턴트: 첫 답', `사용자: ${'가'.repeat(200)}`, '어시스턴트: 둘째 답', '사용자: 셋째 질문', '이번 요청: 다크 모드로 바꿔줘'].join('\n'),
    )
  })
})

describe('routeTools', () => {
  const connectChat = () => updateAppSettings({ ai_chat_api_url: 'http://127.0.0.1:9/v1', ai_chat_model: 'fake/small' })
  const answering = (answer: JsonAnswer) => vi.fn<RouterAsk>(async () => answer)

  it('is skipped without a chat profile and offers every tool', async () => {
    const ask = answering({ data: { groups: [] }, error: null })
    expect(names(await routeTools('안녕', [], AVAILABLE, undefined, ask))).toEqual(names(AVAILABLE))
    expect(ask).not.toHaveBeenCalled()
  })

  it.each([
    ['the chosen group', { data: { groups: ['todos'] }, error: null }, ['search_notes', 'list_app_todos', 'ask_user_options']],
    ['every tool for an unknown group', { data: { groups: ['weather'] }, error: null }, names(AVAILABLE)],
    ['every tool for a failed request', { data: null, error: 'AI API error 500' }, names(AVAILABLE)],
  ])('offers %s', async (_, answer, expected) => {
    await connectChat()
    const ask = answering(answer as JsonAnswer)
    expect(names(await routeTools('내일까지 할 일 보여줘', [], AVAILABLE, undefined, ask))).toEqual(expected)
    expect(ask).toHaveBeenCalledWith(routerSystem(), '이번 요청: 내일까지 할 일 보여줘', 120, 'chat', expect.any(AbortSignal))
  })

  it('gives up after 8 seconds and offers every tool, aborting the request', async () => {
    await connectChat()
    vi.useFakeTimers()
    let requestSignal: AbortSignal | undefined
    const ask: RouterAsk = (_system, _user, _tokens, _profile, signal) => {
      requestSignal = signal
      return new Promise(() => undefined)
    }
    let routed: ChatTool[] | null = null
    void routeTools('질문', [], AVAILABLE, undefined, ask).then((tools) => (routed = tools))
    await vi.advanceTimersByTimeAsync(7_999)
    expect(routed).toBeNull()
    await vi.advanceTimersByTimeAsync(1)
    expect(names(routed ?? [])).toEqual(names(AVAILABLE))
    expect(requestSignal?.aborted).toBe(true)
  })

  it('stops when the turn is stopped', async () => {
    await connectChat()
    const turn = new AbortController()
    const ask: RouterAsk = () => new Promise(() => turn.abort())
    expect(names(await routeTools('질문', [], AVAILABLE, turn.signal, ask))).toEqual(names(AVAILABLE))
  })
})
