import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { availableChatTools, CHAT_TOOLS } from './chatToolRegistry'
import { registerGoogleNotionTools } from './googleNotionTools'
import { CONNECTED_TTL_MS, resetConnectionChecksForTests } from './tools/connectionChecks'

// The screens and the two connections as the checks read them, with a count of the reads.
const state = vi.hoisted(() => ({ mobile: false, google: true, notion: true, googleReads: 0 }))

vi.mock('../../data/runtime', async (original) => ({
  ...(await original<typeof import('../../data/runtime')>()),
  get IS_MOBILE() {
    return state.mobile
  },
}))
vi.mock('../../integrations/google/googleAuth', async (original) => ({
  ...(await original<typeof import('../../integrations/google/googleAuth')>()),
  getGoogleConnection: async () => {
    state.googleReads++
    return { connected: state.google, email: 'me@example.com' }
  },
}))
vi.mock('../../integrations/notion/notionAuth', async (original) => ({
  ...(await original<typeof import('../../integrations/notion/notionAuth')>()),
  getNotionConnection: async () => ({ connected: state.notion, workspaceName: '팀' }),
}))

let unregister: () => void
beforeEach(() => {
  Object.assign(state, { mobile: false, google: true, notion: true, googleReads: 0 })
  resetConnectionChecksForTests()
  unregister = registerGoogleNotionTools()
})
afterEach(() => {
  unregister()
  vi.useRealTimers()
})

const offered = async () => (await availableChatTools()).map((tool) => tool.name)

const ALL = ['list_calendar_events', 'manage_calendar_event', 'list_emails', 'manage_email', 'list_google_tasks', 'manage_google_task', 'search_notion', 'get_notion_page']

describe('the Google and Notion tools', () => {
  it.each([
    ['desktop, both connected', { mobile: false, google: true, notion: true }, ALL],
    ['desktop, Google only', { mobile: false, google: true, notion: false }, ALL.slice(0, 6)],
    ['desktop, Notion only', { mobile: false, google: false, notion: true }, ALL.slice(6)],
    ['phone, both connected', { mobile: true, google: true, notion: true }, ALL.slice(0, 2)],
    ['phone, Google not connected', { mobile: true, google: false, notion: true }, []],
  ])('are offered on the %s', async (_, setting, names) => {
    Object.assign(state, setting)
    expect(await offered()).toEqual(names)
  })

  it('take their places in the catalogue order', () => {
    expect(CHAT_TOOLS.map((tool) => tool.name)).toEqual(ALL)
  })

  it('remember the Google connection for three seconds', async () => {
    vi.useFakeTimers({ toFake: ['Date'] })
    await offered()
    await offered()
    expect(state.googleReads).toBe(1)
    state.google = false
    vi.advanceTimersByTime(CONNECTED_TTL_MS - 1)
    expect(await offered()).toContain('list_emails')
    vi.advanceTimersByTime(1)
    expect(await offered()).toEqual(ALL.slice(6))
    expect(state.googleReads).toBe(2)
  })
})
