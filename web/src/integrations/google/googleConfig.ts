/// Where Google's OAuth service and APIs live, and the client this build is registered as.
import { getAppSettings } from '../../data/settings/settingsStore'

export const GOOGLE_AUTH_ENDPOINT = 'https://accounts.google.com/o/oauth2/v2/auth'
export const GOOGLE_TOKEN_ENDPOINT = 'https://oauth2.googleapis.com/token'
export const GOOGLE_REVOKE_ENDPOINT = 'https://oauth2.googleapis.com/revoke'

export const CALENDAR_BASE = 'https://www.googleapis.com/calendar/v3'
export const GMAIL_BASE = 'https://gmail.googleapis.com/gmail/v1/users/me'
export const TASKS_BASE = 'https://tasks.googleapis.com/tasks/v1'

export const GOOGLE_SCOPES = [
  'openid',
  'email',
  'https://www.googleapis.com/auth/gmail.modify',
  'https://www.googleapis.com/auth/calendar',
  'https://www.googleapis.com/auth/tasks',
] as const

export interface GoogleClient {
  clientId: string
  clientSecret: string
}

/// The OAuth client from the settings; the secret is kept encrypted there like every secret setting.
export async function googleClient(): Promise<GoogleClient> {
  const settings = await getAppSettings()
  return { clientId: settings.google_client_id ?? '', clientSecret: settings.google_client_secret ?? '' }
}
