/// Switching the built-in AI on and off: the key bundle fetched from the maker's server with the
/// company token and kept in the settings. The bundle's keys are never logged.
import { appFetch } from '../../host/appFetch'
import { getServerBase, updateAppSettings } from '../../data/settings/settingsStore'
import { parseBuiltinCache } from './builtinAi'
import { autoSelectBuiltinModels } from './builtinModels'
import { bearerHeader } from '../../integrations/company/jwt'
import { ensureQorToken } from '../../integrations/company/qorAccount'
import { reportQorUser } from '../../integrations/company/qorUserReport'
import { ServiceError } from '../../data/serviceError'

const KEYS_CONNECT_TIMEOUT_MS = 10_000

/// A failed fetch of the bundle; the message is shown to the user.
export class BuiltinKeyFetchError extends ServiceError {
  override name = 'BuiltinKeyFetchError'
}

function statusMessage(status: number): string {
  if (status === 401) return '로그인이 만료되었습니다. 다시 로그인해 주세요.'
  if (status === 404) return '서버에 AI 키가 설정되지 않았습니다. 관리자에게 문의하세요.'
  return `AI 키를 받지 못했습니다 (HTTP ${status})`
}

/// The bundle's text exactly as the server sent it, once it parses.
export async function fetchBuiltinKeys(): Promise<string> {
  const base = await getServerBase()
  if (!base) throw new BuiltinKeyFetchError('서버 주소가 설정되지 않았습니다.')
  const token = await ensureQorToken()
  if (!token) throw new BuiltinKeyFetchError('루모라 로그인이 필요합니다.')
  const bearer = bearerHeader(token)
  let response: Response
  try {
    response = await appFetch(`${base}/api/ai-keys`, {
      headers: { Accept: 'application/json', Authorization: bearer, 'X-Qor-Token': bearer },
      connectTimeout: KEYS_CONNECT_TIMEOUT_MS,
    })
  } catch {
    throw new BuiltinKeyFetchError('서버에 연결할 수 없습니다. 서버 설정을 확인하세요.')
  }
  if (!response.ok) {
    await response.body?.cancel()
    throw new BuiltinKeyFetchError(statusMessage(response.status))
  }
  const text = await response.text().catch(() => '')
  if (!parseBuiltinCache(text)) throw new BuiltinKeyFetchError('서버의 AI 키 응답이 올바르지 않습니다. 관리자에게 문의하세요.')
  return text
}

/// Fetches and stores the bundle, reports the activation, then picks default models where the user
/// has none. Nothing is stored when the fetch fails.
export async function activateBuiltinAi(): Promise<void> {
  const text = await fetchBuiltinKeys()
  await updateAppSettings({ ai_builtin_active: '1', ai_builtin_cache: text })
  void reportQorUser('ai_activate')
  await autoSelectBuiltinModels()
}

/// Switches the built-in AI off; the models it chose stay.
export async function deactivateBuiltinAi(): Promise<void> {
  await updateAppSettings({ ai_builtin_active: '', ai_builtin_cache: '' })
}
