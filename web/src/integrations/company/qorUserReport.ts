/// Tells the maker's server who uses the program: at login, at built-in AI activation, and after a
/// sync at most once a day per user. Every failure is swallowed.
import { appFetch } from '../../host/appFetch'
import { onSyncStatus, type SyncStatus } from '../../data/ports/syncStatus'
import { IS_ANDROID, IS_IOS } from '../../data/runtime'
import { getAppSettings, getServerBase, updateAppSettings } from '../../data/settings/settingsStore'
import { appVersion as shellAppVersion } from '../../host/appInfo'
import { bearerHeader, isUsableToken } from './jwt'

export type QorReportSource = 'login' | 'sync' | 'ai_activate'

/// Least time between two reports after syncs for one user.
export const SYNC_REPORT_INTERVAL_MS = 86_400_000

const REPORT_CONNECT_TIMEOUT_MS = 3_000

let versionRequest: Promise<string> | null = null

export function detectPlatform(): string {
  if (IS_ANDROID) return 'Android'
  if (IS_IOS) return 'iOS'
  const agent = typeof navigator === 'undefined' ? '' : navigator.userAgent
  if (agent.includes('Mac')) return 'macOS'
  if (agent.includes('Windows')) return 'Windows'
  return 'Linux'
}

/// The application version, asked of the shell once per page; "" when the shell cannot say.
export function appVersion(): Promise<string> {
  versionRequest ??= shellAppVersion().catch(() => '')
  return versionRequest
}

/// Reports the signed-in user; needs a valid stored token (no re-login) and a server address.
export async function reportQorUser(source: QorReportSource): Promise<void> {
  try {
    const settings = await getAppSettings()
    const userId = settings.qor_login_id.trim()
    const token = settings.qor_auth_token.trim()
    if (!userId || !isUsableToken(token)) return
    const base = await getServerBase()
    if (!base) return
    const bearer = bearerHeader(token)
    const response = await appFetch(`${base}/api/qor-users/report`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: bearer, 'X-Qor-Token': bearer },
      body: JSON.stringify({ userId, companyId: settings.qor_company_id.trim(), source, platform: detectPlatform(), appVersion: await appVersion() }),
      connectTimeout: REPORT_CONNECT_TIMEOUT_MS,
    })
    await response.body?.cancel()
  } catch {
    // A lost report is of no concern to the user.
  }
}

/// The mark of a report made now for this user.
export function syncReportMark(loginId: string, nowMs: number): string {
  return `${loginId}|${nowMs}`
}

/// True when the mark is of another user, unreadable, in the future, or at least `intervalMs` old.
export function shouldReportSync(mark: string, loginId: string, nowMs: number, intervalMs: number = SYNC_REPORT_INTERVAL_MS): boolean {
  const bar = mark.lastIndexOf('|')
  if (bar < 0 || mark.slice(0, bar) !== loginId) return true
  const at = Number(mark.slice(bar + 1))
  if (!Number.isFinite(at) || at > nowMs) return true
  return nowMs - at >= intervalMs
}

/// Reports after a sync when one is due; the mark is written first, so a failed report waits a day.
export async function reportSyncThrottled(): Promise<void> {
  try {
    const settings = await getAppSettings()
    const loginId = settings.qor_login_id.trim()
    const now = Date.now()
    if (!loginId || !shouldReportSync(settings.qor_user_report_mark, loginId, now)) return
    await updateAppSettings({ qor_user_report_mark: syncReportMark(loginId, now) })
  } catch {
    return
  }
  await reportQorUser('sync')
}

/// Watches the sync status and reports after each new successful sync; the first status only sets
/// the baseline, and a sync while a report runs is dropped. Gives the unsubscribe function.
export function startQorUserSyncReporting(subscribe: (listener: (status: SyncStatus) => void) => () => void = onSyncStatus): () => void {
  let baseline: number | null | undefined
  let running = false
  return subscribe((status) => {
    if (baseline === undefined) {
      baseline = status.lastSyncMs
      return
    }
    if (status.lastSyncMs === null || status.lastSyncMs === baseline) return
    baseline = status.lastSyncMs
    if (running) return
    running = true
    void reportSyncThrottled().finally(() => {
      running = false
    })
  })
}
