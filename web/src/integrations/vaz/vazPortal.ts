/// The company intranet portal ("VAZ"): its addresses, and how its answers are read. The portal
/// answers only from the office network; some of its pages still answer in EUC-KR.
import { decoderFor } from '../../data/htmlCharset'
import { appFetch } from '../../host/appFetch'
import type { HttpRequestInit } from '../../host/http'
import { fieldText, isJsonObject } from '../../data/jsonFields'

/// The interactive host: the portal's web address as the user knows it.
export const VAZ_WEB_URL = 'https://vaz.lumora.example'
/// The service host of the portal's JSON pages.
export const VAZ_SERVICE_BASE = 'https://vazapi.lumora.example'
export const VAZ_LOGIN_URL = `${VAZ_WEB_URL}/login/loginCheck.jsp`
export const VAZ_DAILY_REPORT_SAVE_URL = `${VAZ_SERVICE_BASE}/dailyReportSave.jsp`
export const EMPLOYEE_LIST_URL = `${VAZ_SERVICE_BASE}/employeeList.jsp`

export const VAZ_UNREACHABLE_MESSAGE = 'VAZ 서버에 연결할 수 없습니다. 사내망 연결을 확인해 주세요.'

export type VazAnswer = Record<string, unknown>

const DECLARED_CHARSET_RE = /charset\s*=\s*"?([A-Za-z0-9_-]+)/i

/// The answer's text: the declared charset when it is not UTF-8 and the page knows it, else strict
/// UTF-8, else EUC-KR, else UTF-8 with replacements.
export function decodeVazBody(bytes: Uint8Array, contentType: string): string {
  const declared = DECLARED_CHARSET_RE.exec(contentType)?.[1].toLowerCase()
  if (declared && declared !== 'utf-8' && declared !== 'utf8') {
    const decoder = decoderFor(declared)
    if (decoder) return decoder.decode(bytes)
  }
  const strict = decoderFor('utf-8', { fatal: true })
  try {
    if (strict) return strict.decode(bytes)
  } catch {
    // Not UTF-8: the portal's older pages write EUC-KR without saying so.
  }
  const fallback = decoderFor('euc-kr') ?? decoderFor('utf-8')
  return fallback ? fallback.decode(bytes) : ''
}

/// The answer object of a response, or null when it does not decode or parse as one.
export async function readVazAnswer(response: Response): Promise<VazAnswer | null> {
  try {
    const bytes = new Uint8Array(await response.arrayBuffer())
    const parsed: unknown = JSON.parse(decodeVazBody(bytes, response.headers.get('content-type') ?? ''))
    return isJsonObject(parsed) ? parsed : null
  } catch {
    return null
  }
}

/// One request to the portal: its status and answer object. A request that cannot be made throws
/// `unreachable()`; the address never appears in what is thrown (the directory's carries its key).
export async function requestVaz(
  url: string,
  init: HttpRequestInit,
  unreachable: () => Error,
): Promise<{ status: number; answer: VazAnswer | null }> {
  let response: Response
  try {
    response = await appFetch(url, init)
  } catch {
    throw unreachable()
  }
  return { status: response.status, answer: await readVazAnswer(response) }
}

/// The answer's `message`, trimmed, or the fallback when that is empty.
export function answerMessage(answer: VazAnswer | null, fallback: string): string {
  return fieldText(answer?.message).trim() || fallback
}

/// A form POST to the portal, its fields in the given order; as `requestVaz` otherwise.
export function postVazForm(
  url: string,
  form: { fields: readonly [string, string][]; contentType: string; connectTimeout: number },
  unreachable: () => Error,
): Promise<{ status: number; answer: VazAnswer | null }> {
  return requestVaz(
    url,
    {
      method: 'POST',
      headers: { Accept: 'application/json', 'Content-Type': form.contentType },
      body: new URLSearchParams(form.fields as [string, string][]).toString(),
      connectTimeout: form.connectTimeout,
    },
    unreachable,
  )
}
