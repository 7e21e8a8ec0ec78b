/// The user's intranet account: the login check that links it and the record kept of it.
import { jsonRecord } from '../../data/settings/jsonSetting'
import { answerMessage, postVazForm, VAZ_LOGIN_URL, VAZ_UNREACHABLE_MESSAGE } from './vazPortal'
import { fieldText } from '../../data/jsonFields'

const CONNECT_TIMEOUT_MS = 10_000

/// The profile the portal gives for a linked account; `id` is the login id used.
export interface VazAccount {
  id: string
  name: string
  sabun: string
  dept: string
  email: string
  phone: string
}

const PROFILE_FIELDS = ['name', 'sabun', 'dept', 'email', 'phone'] as const

/// Checks the id and password with the portal and gives the account's profile; throws an error
/// with the Korean reason otherwise.
export async function vazLogin(id: string, password: string): Promise<VazAccount> {
  const { status, answer } = await postVazForm(
    VAZ_LOGIN_URL,
    {
      fields: [
        ['id', id],
        ['password', password],
      ],
      contentType: 'application/x-www-form-urlencoded',
      connectTimeout: CONNECT_TIMEOUT_MS,
    },
    () => new Error(VAZ_UNREACHABLE_MESSAGE),
  )
  if (answer?.success !== true) throw new Error(answerMessage(answer, `로그인에 실패했습니다 (HTTP ${status})`))
  return { id, ...Object.fromEntries(PROFILE_FIELDS.map((field) => [field, fieldText(answer[field])])) } as VazAccount
}

export function serializeVazAccount(account: VazAccount): string {
  return JSON.stringify(account)
}

/// The stored record, or null when the text is blank or not a JSON object.
export function parseVazAccount(text: string): VazAccount | null {
  const record = jsonRecord(text)
  if (!record) return null
  return Object.fromEntries(['id', ...PROFILE_FIELDS].map((field) => [field, fieldText(record[field])])) as unknown as VazAccount
}
