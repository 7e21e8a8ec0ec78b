/// Sends a feature request or fault report to the maker's server.
import { getServerBase } from '../../data/settings/settingsStore'
import { appFetch } from '../../host/appFetch'
import { appVersion } from '../../host/appInfo'

export const FEEDBACK_CONNECT_TIMEOUT_MS = 10_000

/// The platform named in a request, read from the user agent.
export function platformFromUserAgent(agent: string): string {
  if (/android/i.test(agent)) return 'Android'
  if (/iphone|ipad/i.test(agent)) return 'iOS'
  if (agent.includes('Mac')) return 'macOS'
  if (agent.includes('Windows')) return 'Windows'
  return 'Linux'
}

/// POSTs the trimmed text with the version and platform. Rejects with the message to show: no server
/// address, too many requests (429), another failing status, or the transport's own error.
export async function sendFeedback(content: string): Promise<void> {
  const base = await getServerBase()
  if (!base) throw new Error('서버 설정에서 서버 주소를 입력하세요')
  const version = await appVersion().catch(() => '')
  const platform = platformFromUserAgent(typeof navigator === 'undefined' ? '' : navigator.userAgent)
  const response = await appFetch(`${base}/api/feedback`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ content: content.trim(), version, platform }),
    connectTimeout: FEEDBACK_CONNECT_TIMEOUT_MS,
  })
  if (response.status === 429) throw new Error('요청이 너무 잦습니다. 잠시 후 다시 시도해주세요.')
  if (!response.ok) throw new Error(`전송에 실패했습니다 (HTTP ${response.status})`)
}
