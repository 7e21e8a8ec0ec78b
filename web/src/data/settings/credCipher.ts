/// AES-256-GCM of short secrets under a base64 32-byte key: base64 of IV, ciphertext and tag.
import { fromBase64, toBase64 } from '../base64'

async function importKey(keyB64: string): Promise<CryptoKey> {
  const raw = fromBase64(keyB64)
  if (raw.length !== 32) throw new Error('invalid key length')
  return crypto.subtle.importKey('raw', raw, 'AES-GCM', false, ['encrypt', 'decrypt'])
}

/// A new credential key: base64 of 32 random bytes.
export function generateCredKeyB64(): string {
  return toBase64(crypto.getRandomValues(new Uint8Array(32)))
}

/// Base64 of a fresh 12-byte IV followed by the ciphertext and tag; fails with "invalid key length".
export async function encryptCredPassword(keyB64: string, clear: string): Promise<string> {
  const key = await importKey(keyB64)
  const iv = crypto.getRandomValues(new Uint8Array(12))
  const sealed = new Uint8Array(await crypto.subtle.encrypt({ name: 'AES-GCM', iv }, key, new TextEncoder().encode(clear)))
  const out = new Uint8Array(iv.length + sealed.length)
  out.set(iv)
  out.set(sealed, iv.length)
  return toBase64(out)
}

/// The clear text, or null for anything that does not decrypt under the key.
export async function decryptCredPassword(keyB64: string, sealedB64: string): Promise<string | null> {
  try {
    const key = await importKey(keyB64)
    const bytes = fromBase64(sealedB64)
    if (bytes.length <= 12) return null
    const clear = await crypto.subtle.decrypt({ name: 'AES-GCM', iv: bytes.slice(0, 12) }, key, bytes.slice(12))
    return new TextDecoder('utf-8', { fatal: true }).decode(clear)
  } catch {
    return null
  }
}
