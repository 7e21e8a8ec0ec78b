/// Whether the service tools are offered: the company and intranet logins, and the Google and Notion
/// connection states, each of these two remembered briefly because every turn asks for all tools at once.
import { IS_MOBILE } from '../../../data/runtime'
import { getAppSettings } from '../../../data/settings/settingsStore'
import { getQorToken, hasQorCredentials } from '../../../integrations/company/qorAccount'
import { getGoogleConnection } from '../../../integrations/google/googleAuth'
import { getNotionConnection } from '../../../integrations/notion/notionAuth'

export const CONNECTED_TTL_MS = 3000

// A failed check is not remembered, so the next turn asks again.
function remembered(check: () => Promise<boolean>): { (): Promise<boolean>; forget(): void } {
  let last: { at: number; answer: Promise<boolean> } | null = null
  const ask = () => {
    const now = Date.now()
    if (last && now - last.at < CONNECTED_TTL_MS) return last.answer
    const answer = check()
    const entry = { at: now, answer }
    last = entry
    answer.catch(() => {
      if (last === entry) last = null
    })
    return answer
  }
  return Object.assign(ask, { forget: () => (last = null) })
}

const googleState = remembered(async () => (await getGoogleConnection()).connected)
const notionState = remembered(async () => (await getNotionConnection()).connected)

/// The calendar tools' check; also on the mobile screens.
export const googleConnected = (): Promise<boolean> => googleState()

/// The mail and task tools' check.
export const googleConnectedDesktopOnly = async (): Promise<boolean> => !IS_MOBILE && (await googleState())

/// The Notion tools' check.
export const notionAvailable = async (): Promise<boolean> => !IS_MOBILE && (await notionState())

/// A valid company token or saved company credentials, on the desktop.
export const companyLoginHeld = async (): Promise<boolean> => !IS_MOBILE && ((await getQorToken()) !== '' || (await hasQorCredentials()))

/// The intranet portal's account is stored, on the desktop.
export async function vazConfigured(): Promise<boolean> {
  if (IS_MOBILE) return false
  const settings = await getAppSettings()
  return (settings.vaz_login_id ?? '').trim() !== '' && (settings.vaz_password ?? '') !== ''
}

export function resetConnectionChecksForTests(): void {
  googleState.forget()
  notionState.forget()
}
