import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { makeJwt } from '@fakes/fakeCompany'
import { updateAppSettings } from '../../data/settings/settingsStore'
import { useTestKit } from '../../data/testing/testKit'
import { availableChatTools } from './chatToolRegistry'
import { registerWorkTools } from './workTools'

const screens = vi.hoisted(() => ({ mobile: false }))
vi.mock('../../data/runtime', async (original) => ({
  ...(await original<typeof import('../../data/runtime')>()),
  get IS_MOBILE() {
    return screens.mobile
  },
}))

useTestKit()
let unregister: () => void
beforeEach(() => {
  screens.mobile = false
  unregister = registerWorkTools()
})
afterEach(() => unregister())

const PORTAL_TOOLS = ['get_meeting_rooms', 'manage_room_booking', 'manage_daily_report', 'get_work_status', 'get_inhouse_requests', 'get_inhouse_request_detail']
const offered = async () => (await availableChatTools()).map((tool) => tool.name)

describe('the work tools', () => {
  it('are offered by their logins, and never on the phone', async () => {
    expect(await offered()).toEqual([])
    await updateAppSettings({ vaz_login_id: '  ', vaz_password: 'pw' })
    expect(await offered()).toEqual([])
    await updateAppSettings({ vaz_login_id: 'kim.vaz' })
    expect(await offered()).toEqual(PORTAL_TOOLS)
    await updateAppSettings({ qor_auth_token: makeJwt({ sub: 'kim', exp: 4_000_000_000 }) })
    expect(await offered()).toEqual(['get_qor_history', ...PORTAL_TOOLS])
    screens.mobile = true
    expect(await offered()).toEqual([])
  })
})
