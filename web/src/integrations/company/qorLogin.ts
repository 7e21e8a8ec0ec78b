/// The company login request of the work system.
import { appFetch } from '../../host/appFetch'
import { QOR_LOGIN_URL } from './qorsServers'
import { ServiceError } from '../../data/serviceError'

const LOGIN_CONNECT_TIMEOUT_MS = 10_000

/// A login the endpoint refused (its answer carried a result code); the message is the server's.
export class QorLoginRejectedError extends ServiceError {
  override name = 'QorLoginRejectedError'
}

interface LoginAnswer {
  resultCode?: unknown
  message?: unknown
  resultData?: { Authorization?: unknown } | null
}

async function readAnswer(response: Response): Promise<LoginAnswer> {
  try {
    const parsed: unknown = JSON.parse(await response.text())
    return typeof parsed === 'object' && parsed !== null ? (parsed as LoginAnswer) : {}
  } catch {
    return {}
  }
}

/// Signs in and gives the token. Callers pass the company code and id trimmed, the password as typed.
/// Fails with `QorLoginRejectedError` when the server refused, and a plain error without an answer
/// or for any other answer.
export async function qorLogin(companyId: string, loginId: string, password: string, endpoint: string = QOR_LOGIN_URL): Promise<string> {
  let response: Response
  try {
    response = await appFetch(endpoint, {
      method: 'POST',
      headers: { Accept: 'application/json', 'Content-Type': 'application/json' },
      body: JSON.stringify({ qorComCd: companyId, qorComId: loginId, qorComPass: password }),
      connectTimeout: LOGIN_CONNECT_TIMEOUT_MS,
    })
  } catch {
    throw new Error('로그인 서버에 연결할 수 없습니다.')
  }
  const answer = await readAnswer(response)
  const token = answer.resultData?.Authorization
  if (answer.resultCode === '200' && typeof token === 'string' && token !== '') return token
  const serverMessage = typeof answer.message === 'string' ? answer.message.trim() : ''
  const message = serverMessage || `로그인에 실패했습니다 (HTTP ${response.status})`
  if (answer.resultCode !== undefined) throw new QorLoginRejectedError(message)
  throw new Error(message)
}
