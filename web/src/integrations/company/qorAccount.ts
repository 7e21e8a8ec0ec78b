/// The company account: the stored token, the saved credentials that renew it, restore and logout.
import { decryptCredPassword, encryptCredPassword, generateCredKeyB64 } from '../../data/settings/credCipher'
import { getAppSettings, updateAppSettings } from '../../data/settings/settingsStore'
import { isUsableToken } from './jwt'
import { qorLogin, QorLoginRejectedError } from './qorLogin'
import { reportQorUser } from './qorUserReport'

/// The decrypted credentials; they live only in memory.
export interface SavedQorCredentials {
  companyId: string
  id: string
  password: string
}

/// What a silent re-login came to: a token, a refusal (the account needs a new login), or no
/// answer (everything kept for the next try).
type Relogin = { outcome: 'renewed'; token: string } | { outcome: 'signed-out' | 'unreachable'; token: '' }

const SIGNED_OUT: Relogin = { token: '', outcome: 'signed-out' }
const DISPLAY_FALLBACK = '사용자'

let reloginInFlight: Promise<Relogin> | null = null
// Moved on by every sign-in and sign-out, so a re-login or restore that was already running when
// the user chose does not undo the choice.
let accountChanges = 0

/// The stored token, trimmed, while it decodes and has not expired; else "".
export async function getQorToken(): Promise<string> {
  const token = (await getAppSettings()).qor_auth_token.trim()
  return isUsableToken(token) ? token : ''
}

/// Encrypts the password under the installation's credential key (made on first save) and stores it
/// with the company code and id in one update.
export async function saveQorCredentials(companyId: string, loginId: string, password: string): Promise<void> {
  const credKey = (await getAppSettings()).qor_cred_key.trim() || generateCredKeyB64()
  const sealed = await encryptCredPassword(credKey, password)
  await updateAppSettings({ qor_cred_key: credKey, qor_saved_password: sealed, qor_company_id: companyId, qor_login_id: loginId })
}

function credentialsComplete(settings: Record<string, string>): boolean {
  return ['qor_company_id', 'qor_login_id', 'qor_cred_key', 'qor_saved_password'].every((key) => settings[key].trim() !== '')
}

export async function hasQorCredentials(): Promise<boolean> {
  return credentialsComplete(await getAppSettings())
}

export async function clearQorCredentials(): Promise<void> {
  await updateAppSettings({ qor_cred_key: '', qor_saved_password: '' })
}

/// The saved credentials, or null when one is missing or the password no longer decrypts.
export async function getSavedQorCredentials(): Promise<SavedQorCredentials | null> {
  const settings = await getAppSettings()
  if (!credentialsComplete(settings)) return null
  const password = await decryptCredPassword(settings.qor_cred_key.trim(), settings.qor_saved_password.trim())
  if (password === null) return null
  return { companyId: settings.qor_company_id.trim(), id: settings.qor_login_id.trim(), password }
}

async function relogin(): Promise<Relogin> {
  const started = accountChanges
  try {
    if (!(await hasQorCredentials())) return SIGNED_OUT
    const saved = await getSavedQorCredentials()
    if (!saved) {
      await clearQorCredentials()
      return SIGNED_OUT
    }
    const token = await qorLogin(saved.companyId, saved.id, saved.password)
    if (started !== accountChanges) return SIGNED_OUT
    await updateAppSettings({ qor_auth_token: token })
    return { outcome: 'renewed', token }
  } catch (error) {
    if (started !== accountChanges) return SIGNED_OUT
    if (!(error instanceof QorLoginRejectedError)) return { token: '', outcome: 'unreachable' }
    await clearQorCredentials().catch(() => undefined)
    return SIGNED_OUT
  }
}

// One re-login at a time; callers during one share it, and the slot empties when it settles.
function sharedRelogin(): Promise<Relogin> {
  reloginInFlight ??= relogin().finally(() => {
    reloginInFlight = null
  })
  return reloginInFlight
}

/// A fresh token from the saved credentials, or "" (a refusal also clears them).
export async function reloginWithSaved(): Promise<string> {
  return (await sharedRelogin()).token
}

/// A valid token: the stored one, else one silent re-login; "" when none can be had. Never throws.
export async function ensureQorToken(): Promise<string> {
  try {
    const stored = await getQorToken()
    if (stored) return stored
  } catch {
    return ''
  }
  return reloginWithSaved()
}

/// Stores a successful interactive login, then its credentials, then reports it in the background.
export async function persistQorLogin(companyId: string, loginId: string, token: string, password: string): Promise<void> {
  accountChanges++
  await updateAppSettings({ qor_auth_token: token, qor_company_id: companyId, qor_login_id: loginId })
  await saveQorCredentials(companyId, loginId, password)
  void reportQorUser('login')
}

/// The login to show at start, renewed when the stored token is spent, or null when signed out.
/// Without an answer from the login server the stored login and the built-in AI stay for a later
/// try; only a refusal or missing credentials sign the user out. A sign-in or sign-out made while
/// it runs wins: the restore then answers null and stores nothing more.
export async function restoreQorLogin(): Promise<{ id: string; token: string } | null> {
  const started = accountChanges
  const restored = await restoreStoredLogin(() => started !== accountChanges)
  return started === accountChanges ? restored : null
}

async function restoreStoredLogin(overtaken: () => boolean): Promise<{ id: string; token: string } | null> {
  try {
    const settings = await getAppSettings()
    const id = settings.qor_login_id.trim() || DISPLAY_FALLBACK
    const stored = settings.qor_auth_token.trim()
    if (isUsableToken(stored)) return { id, token: stored }
    const builtinOff = { ai_builtin_active: '', ai_builtin_cache: '' }
    if (credentialsComplete(settings)) {
      const renewed = await sharedRelogin()
      if (overtaken()) return null
      if (renewed.outcome === 'renewed') return { id, token: renewed.token }
      if (renewed.outcome === 'unreachable' && stored) return { id, token: stored }
      if (stored) await updateAppSettings({ qor_auth_token: '', ...builtinOff })
      return null
    }
    if (stored && !overtaken()) await updateAppSettings({ qor_auth_token: '', qor_login_id: '', ...builtinOff })
    return null
  } catch {
    return null
  }
}

/// Signs out: the token, the account, the saved credentials and the built-in AI, in one update.
export async function logoutQor(): Promise<void> {
  accountChanges++
  await updateAppSettings({
    qor_auth_token: '',
    qor_company_id: '',
    qor_login_id: '',
    qor_cred_key: '',
    qor_saved_password: '',
    ai_builtin_active: '',
    ai_builtin_cache: '',
  })
}
