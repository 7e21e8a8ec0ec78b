/// The sync account's keys, derived from the sync id and passkey: the same on every device of the
/// account. The passkey itself is never kept; only the exported keys are stored (as a secret setting).
import { fromBase64, toBase64 } from '../base64'
import { toHex } from '../hex'

export const SALT_PREFIX = 'glimtorequ-fald-w8|'
export const ACCT_PREFIX = 'acct|'
export const PBKDF2_ITERATIONS = 600000

export interface SyncKeys {
  /// 64 hex digits: the account's name on the server.
  accountId: string
  /// 64 hex digits: the bearer key of authenticated requests.
  authKey: string
  /// AES-256-GCM key of the envelopes.
  encKeyRaw: Uint8Array<ArrayBuffer>
  /// HMAC-SHA-256 key of the file ids.
  pathKeyRaw: Uint8Array<ArrayBuffer>
}

const encoder = new TextEncoder()

async function sha256Bytes(text: string): Promise<Uint8Array<ArrayBuffer>> {
  return new Uint8Array(await crypto.subtle.digest('SHA-256', encoder.encode(text)))
}

async function hkdf(master: CryptoKey, info: string): Promise<Uint8Array<ArrayBuffer>> {
  const bits = await crypto.subtle.deriveBits(
    { name: 'HKDF', hash: 'SHA-256', salt: new Uint8Array(32), info: encoder.encode(info) },
    master,
    256,
  )
  return new Uint8Array(bits)
}

/// Runs the 600,000 PBKDF2 rounds: call once when the user connects, then keep the exported keys.
export async function deriveKeys(syncId: string, passkey: string): Promise<SyncKeys> {
  const salt = await sha256Bytes(SALT_PREFIX + syncId)
  const password = await crypto.subtle.importKey('raw', encoder.encode(passkey), 'PBKDF2', false, ['deriveBits'])
  const masterBits = await crypto.subtle.deriveBits(
    { name: 'PBKDF2', hash: 'SHA-256', salt, iterations: PBKDF2_ITERATIONS },
    password,
    256,
  )
  const master = await crypto.subtle.importKey('raw', masterBits, 'HKDF', false, ['deriveBits'])
  const [encKeyRaw, authRaw, pathKeyRaw] = await Promise.all([hkdf(master, 'enc'), hkdf(master, 'auth'), hkdf(master, 'path')])
  return { accountId: toHex(await sha256Bytes(ACCT_PREFIX + syncId)), authKey: toHex(authRaw), encKeyRaw, pathKeyRaw }
}

/// The stored form: base64 of the compact JSON {v, accountId, authKey, encKey, pathKey}.
export function exportKeys(keys: SyncKeys): string {
  const json = JSON.stringify({
    v: 1,
    accountId: keys.accountId,
    authKey: keys.authKey,
    encKey: toBase64(keys.encKeyRaw),
    pathKey: toBase64(keys.pathKeyRaw),
  })
  return toBase64(encoder.encode(json))
}

const HEX64 = /^[0-9a-f]{64}$/

/// The keys of a stored text, or null for anything else (another version, damaged text).
export function importKeys(stored: string): SyncKeys | null {
  try {
    const data = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(fromBase64(stored.trim())))
    if (data?.v !== 1 || !HEX64.test(data.accountId) || !HEX64.test(data.authKey)) return null
    const encKeyRaw = fromBase64(data.encKey)
    const pathKeyRaw = fromBase64(data.pathKey)
    if (encKeyRaw.length !== 32 || pathKeyRaw.length !== 32) return null
    return { accountId: data.accountId, authKey: data.authKey, encKeyRaw, pathKeyRaw }
  } catch {
    return null
  }
}

const pathKeys = new WeakMap<Uint8Array, Promise<CryptoKey>>()

function pathKeyOf(keys: SyncKeys): Promise<CryptoKey> {
  let key = pathKeys.get(keys.pathKeyRaw)
  if (!key) {
    key = crypto.subtle.importKey('raw', keys.pathKeyRaw, { name: 'HMAC', hash: 'SHA-256' }, false, ['sign'])
    pathKeys.set(keys.pathKeyRaw, key)
  }
  return key
}

/// The opaque id of a vault path (or a virtual one such as "$settings/app.json"): 64 hex digits.
export async function fileIdFor(keys: SyncKeys, rel: string): Promise<string> {
  return toHex(await crypto.subtle.sign('HMAC', await pathKeyOf(keys), encoder.encode(rel)))
}
