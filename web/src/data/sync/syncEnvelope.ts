/// One encrypted file as the server stores it: a 12-byte IV, then AES-256-GCM (with the file id as
/// additional data) of a length-prefixed JSON header {v, rel} followed by the file's bytes.
import type { SyncKeys } from './syncKeys'

const IV_BYTES = 12
const encoder = new TextEncoder()
const encKeys = new WeakMap<Uint8Array, Promise<CryptoKey>>()

function encKeyOf(keys: SyncKeys): Promise<CryptoKey> {
  let key = encKeys.get(keys.encKeyRaw)
  if (!key) {
    key = crypto.subtle.importKey('raw', keys.encKeyRaw, 'AES-GCM', false, ['encrypt', 'decrypt'])
    encKeys.set(keys.encKeyRaw, key)
  }
  return key
}

export async function encryptEnvelope(keys: SyncKeys, fileId: string, rel: string, body: Uint8Array): Promise<Uint8Array> {
  const header = encoder.encode(JSON.stringify({ v: 1, rel }))
  const plain = new Uint8Array(4 + header.length + body.length)
  new DataView(plain.buffer).setUint32(0, header.length, true)
  plain.set(header, 4)
  plain.set(body, 4 + header.length)
  const iv = crypto.getRandomValues(new Uint8Array(IV_BYTES))
  const sealed = new Uint8Array(
    await crypto.subtle.encrypt({ name: 'AES-GCM', iv, additionalData: encoder.encode(fileId) }, await encKeyOf(keys), plain),
  )
  const out = new Uint8Array(IV_BYTES + sealed.length)
  out.set(iv)
  out.set(sealed, IV_BYTES)
  return out
}

/// The path and bytes inside; a wrong key, another file's id or damaged bytes fail in the cipher.
export async function decryptEnvelope(keys: SyncKeys, fileId: string, blob: Uint8Array): Promise<{ rel: string; body: Uint8Array }> {
  if (blob.length < IV_BYTES + 1) throw new Error('blob too short')
  const plain = new Uint8Array(
    await crypto.subtle.decrypt(
      { name: 'AES-GCM', iv: blob.slice(0, IV_BYTES), additionalData: encoder.encode(fileId) },
      await encKeyOf(keys),
      blob.slice(IV_BYTES),
    ),
  )
  if (plain.length < 4) throw new Error('bad envelope header')
  const headerLength = new DataView(plain.buffer).getUint32(0, true)
  if (4 + headerLength > plain.length) throw new Error('bad envelope header')
  let header: { v?: unknown; rel?: unknown } | null
  try {
    header = JSON.parse(new TextDecoder().decode(plain.subarray(4, 4 + headerLength)))
  } catch {
    throw new Error('bad envelope')
  }
  if (header?.v !== 1 || typeof header.rel !== 'string') throw new Error('bad envelope')
  return { rel: header.rel, body: plain.slice(4 + headerLength) }
}
