import { describe, expect, it } from 'vitest'
import { decryptEnvelope, encryptEnvelope } from './syncEnvelope'
import { deriveKeys, exportKeys, fileIdFor, importKeys, type SyncKeys } from './syncKeys'

// Computed once with Python's hashlib and hmac (PBKDF2-HMAC-SHA-256 and RFC 5869 written out by hand).
const VECTOR = {
  syncId: '노트-동기화',
  passkey: 'correct horse 배터리',
  accountId: '715e019347bb85261239c9f85f218adfd509fd1bf49e60a54bd43bd6c808b2aa',
  authKey: '44ad715db32eea44ff816319588c37ceb5cce6e53aa28d93c814a782fe644a4b',
  encKey: 'BS+E68EY8HYOs2nXM88U30tcw+lxoM3aMHy8drjFcLU=',
  pathKey: 'mvMOBaipHS8RJJsxzAIL2R8RRauLGRTef3G+ljsm2uU=',
  rel: 'notes/메모.0123456789abcdef.md',
  fileId: 'e9343e44d78916527697f8326787c1c6f9db3a5832040fa87950f7de3543dc8a',
  stored:
    'eyJ2IjoxLCJhY2NvdW50SWQiOiI3MTVlMDE5MzQ3YmI4NTI2MTIzOWM5Zjg1ZjIxOGFkZmQ1MDlmZDFiZjQ5ZTYwYTU0YmQ0M2JkNmM4MDhiMmFhIiwiYXV0aEtleSI6IjQ0YWQ3MTVkYjMyZWVhNDRmZjgxNjMxOTU4OGMzN2NlYjVjY2U2ZTUzYWEyOGQ5M2M4MTRhNzgyZmU2NDRhNGIiLCJlbmNLZXkiOiJCUytFNjhFWThIWU9zMm5YTTg4VTMwdGN3K2x4b00zYU1IeThkcmpGY0xVPSIsInBhdGhLZXkiOiJtdk1PQmFpcEhTOFJKSnN4ekFJTDJSOFJSYXVMR1JUZWYzRytsanNtMnVVPSJ9',
}

const keys = importKeys(VECTOR.stored) as SyncKeys
const encoder = new TextEncoder()
const b64 = (text: string) => btoa(text)

describe('sync key derivation', () => {
  it('matches the independently computed vector, stored form included', async () => {
    const derived = await deriveKeys(VECTOR.syncId, VECTOR.passkey)
    expect(derived.accountId).toBe(VECTOR.accountId)
    expect(derived.authKey).toBe(VECTOR.authKey)
    expect(exportKeys(derived)).toBe(VECTOR.stored)
    expect(await fileIdFor(derived, VECTOR.rel)).toBe(VECTOR.fileId)
  }, 30_000)

  it('changes every key with the passkey but the account id only with the sync id', async () => {
    const otherPasskey = await deriveKeys(VECTOR.syncId, VECTOR.passkey + '!')
    expect(otherPasskey.accountId).toBe(VECTOR.accountId)
    expect(otherPasskey.authKey).not.toBe(VECTOR.authKey)
    expect(exportKeys(otherPasskey)).not.toBe(VECTOR.stored)
    const otherId = await deriveKeys(VECTOR.syncId + ' ', VECTOR.passkey)
    expect(otherId.accountId).not.toBe(VECTOR.accountId)
  }, 30_000)

  it.each([
    ['version 2', b64(JSON.stringify({ v: 2, accountId: VECTOR.accountId, authKey: VECTOR.authKey, encKey: VECTOR.encKey, pathKey: VECTOR.pathKey }))],
    ['text that is not base64', '%%% not base64 %%%'],
    ['base64 of text that is not JSON', b64('{v:1')],
    ['a short key', b64(JSON.stringify({ v: 1, accountId: VECTOR.accountId, authKey: VECTOR.authKey, encKey: 'AAAA', pathKey: VECTOR.pathKey }))],
    ['empty', ''],
  ])('imports %s as null', (_, stored) => {
    expect(importKeys(stored)).toBeNull()
  })
})

describe('sync envelope', () => {
  it.each([
    ['a note', 'notes/a.md', encoder.encode('---\ntitle: 가\n---\n본문')],
    ['an empty text', 'notes/empty.md', new Uint8Array(0)],
    ['attachment bytes', 'attachments/2026-03/00ff00ff00ff00ff.png', new Uint8Array([0, 255, 1, 254, 137, 80])],
  ])('round-trips %s with its path', async (_, rel, body) => {
    const fileId = await fileIdFor(keys, rel)
    const blob = await encryptEnvelope(keys, fileId, rel, body)
    const header = encoder.encode(JSON.stringify({ v: 1, rel }))
    expect(blob.length).toBe(12 + 4 + header.length + body.length + 16)
    const opened = await decryptEnvelope(keys, fileId, blob)
    expect(opened.rel).toBe(rel)
    expect([...opened.body]).toEqual([...body])
  })

  it('draws a fresh IV for every encryption', async () => {
    const a = await encryptEnvelope(keys, VECTOR.fileId, VECTOR.rel, encoder.encode('x'))
    const b = await encryptEnvelope(keys, VECTOR.fileId, VECTOR.rel, encoder.encode('x'))
    expect([...a.slice(0, 12)]).not.toEqual([...b.slice(0, 12)])
  })

  it('refuses another key, another file id and any damaged byte', async () => {
    const blob = await encryptEnvelope(keys, VECTOR.fileId, VECTOR.rel, encoder.encode('비밀'))
    const otherKeys = { ...keys, encKeyRaw: new Uint8Array(32).fill(7) }
    await expect(decryptEnvelope(otherKeys, VECTOR.fileId, blob)).rejects.toThrow()
    await expect(decryptEnvelope(keys, await fileIdFor(keys, 'notes/other.md'), blob)).rejects.toThrow()
    for (const at of [0, 12, blob.length - 1]) {
      const damaged = blob.slice()
      damaged[at] ^= 1
      await expect(decryptEnvelope(keys, VECTOR.fileId, damaged), `byte ${at}`).rejects.toThrow()
    }
  })

  it.each([
    ['a 12-byte blob', async () => new Uint8Array(12), 'blob too short'],
    ['a header length beyond the plaintext', async () => sealed(new Uint8Array([200, 0, 0, 0, 123])), 'bad envelope header'],
    ['a header of version 2', async () => sealed(framed(JSON.stringify({ v: 2, rel: 'a.md' }))), 'bad envelope'],
    ['a header without a path', async () => sealed(framed(JSON.stringify({ v: 1 }))), 'bad envelope'],
  ])('fails on %s', async (_, blob, message) => {
    await expect(decryptEnvelope(keys, VECTOR.fileId, await blob())).rejects.toThrow(message)
  })
})

function framed(header: string): Uint8Array {
  const bytes = encoder.encode(header)
  const plain = new Uint8Array(4 + bytes.length)
  new DataView(plain.buffer).setUint32(0, bytes.length, true)
  plain.set(bytes, 4)
  return plain
}

// A blob whose plaintext is given as is, to reach the checks behind the cipher.
async function sealed(plain: Uint8Array): Promise<Uint8Array> {
  const iv = new Uint8Array(12)
  const key = await crypto.subtle.importKey('raw', keys.encKeyRaw, 'AES-GCM', false, ['encrypt'])
  const cipher = new Uint8Array(
    await crypto.subtle.encrypt({ name: 'AES-GCM', iv, additionalData: encoder.encode(VECTOR.fileId) }, key, new Uint8Array(plain)),
  )
  const out = new Uint8Array(12 + cipher.length)
  out.set(cipher, 12)
  return out
}
