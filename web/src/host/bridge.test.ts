import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { convertFileSrc, emit, invoke, listen, NO_BRIDGE, NOT_FOUND, ShellError, shellErrorCode, unlisten, type ShellEvent } from './index'
import { installFakeBridge, type FakeBridge } from './testing/fakeBridge'

let fake: FakeBridge

describe('page client over the fake bridge', () => {
  beforeEach(() => {
    fake = installFakeBridge()
  })
  afterEach(() => fake.uninstall())

  it('resolves JSON answers as parsed copies and raw answers as an ArrayBuffer', async () => {
    const stored = { rel: 'notes/a.md', size: 3 }
    fake.handle('vault_write', (payload) => ({ ...stored, asked: payload }))
    fake.handle('vault_read_bytes', () => new Uint8Array([1, 2, 3]))
    fake.handle('vault_delete', () => undefined)

    const written = await invoke<Record<string, unknown>>('vault_write', { rel: 'notes/a.md', content: 'hi', dropped: undefined })
    expect(written).toEqual({ rel: 'notes/a.md', size: 3, asked: { rel: 'notes/a.md', content: 'hi' } })
    expect(written).not.toBe(stored)

    const bytes = await invoke('vault_read_bytes', { rel: 'a.png' })
    expect(bytes).toBeInstanceOf(ArrayBuffer)
    expect([...new Uint8Array(bytes as ArrayBuffer)]).toEqual([1, 2, 3])
    expect(await invoke('vault_delete', { rel: 'x' })).toBeNull()
  })

  it('passes raw payloads and lower-cased headers to the handler', async () => {
    fake.handle('save_attachment', (payload, call) => {
      expect([...new Uint8Array(payload as ArrayBuffer)]).toEqual([9, 8])
      return call.headers['rel-path']
    })
    expect(await invoke('save_attachment', new Uint8Array([9, 8]), { headers: { 'Rel-Path': '2024-05/a.png' } })).toBe('2024-05/a.png')
  })

  it.each([
    ['a thrown string', () => { throw '파일이 없습니다: a.md' }, '파일이 없습니다: a.md'],
    ['a thrown Error', () => { throw new Error('boom') }, 'boom'],
  ])('rejects with the error string for %s', async (_, handler, message) => {
    fake.handle('vault_read', handler)
    await expect(invoke('vault_read', { rel: 'a.md' })).rejects.toBe(message)
  })

  it('rejects a coded failure with its code beside a text that reads like the plain ones', async () => {
    fake.handle('vault_read_bytes', () => {
      throw { message: '파일이 없습니다: a.png', code: NOT_FOUND }
    })
    const failure = await invoke('vault_read_bytes', { rel: 'a.png' }).catch((error: unknown) => error)
    expect(failure).toBeInstanceOf(ShellError)
    expect(shellErrorCode(failure)).toBe(NOT_FOUND)
    expect(String(failure)).toBe('파일이 없습니다: a.png')
    expect(shellErrorCode('파일이 없습니다: a.png')).toBeUndefined()
  })

  it('rejects an unknown command as the shell does', async () => {
    await expect(invoke('Vault_root')).rejects.toBe('Command Vault_root not found')
  })

  it('delivers an event the page emits to its own listeners, after emit resolved', async () => {
    const heard: ShellEvent[] = []
    const stop = await listen('data-changed', (event) => heard.push(event))
    await emit('data-changed', 'vault')
    expect(heard).toEqual([])
    await fake.settle()
    expect(heard.map((event) => event.payload)).toEqual(['vault'])

    stop()
    await emit('data-changed', 'vault')
    await fake.settle()
    expect(heard).toHaveLength(1)
    expect(fake.calls.map((call) => call.cmd)).toEqual([
      'plugin:event|listen', 'plugin:event|emit', 'plugin:event|unlisten', 'plugin:event|emit',
    ])
  })

  it('delivers shell events only to listeners of that name until they unlisten', async () => {
    const changed: unknown[] = []
    const other: unknown[] = []
    await listen<string[]>('vault-changed', (event) => changed.push(event.payload))
    await listen('stt-rt', (event) => other.push(event.payload))
    fake.emitFromShell('vault-changed', ['notes/a.md'])
    await fake.settle()
    expect(changed).toEqual([['notes/a.md']])
    expect(other).toEqual([])

    const id = fake.calls.find((call) => call.cmd === 'plugin:event|listen')!.payload as { handler: number }
    await unlisten('vault-changed', id.handler)
    fake.emitFromShell('vault-changed', ['notes/b.md'])
    await fake.settle()
    expect(changed).toHaveLength(1)
  })

  it('refuses event names the shell refuses', async () => {
    await expect(emit('data changed')).rejects.toBe('invalid event name')
  })

  it('maps local paths to asset URLs', () => {
    expect(convertFileSrc('/home/u/vault/attachments/2024-05/a b.png')).toBe('/__asset/%2Fhome%2Fu%2Fvault%2Fattachments%2F2024-05%2Fa%20b.png')
  })
})

describe('page client outside the shell', () => {
  it('rejects calls and leaves paths as they are', async () => {
    await expect(invoke('vault_root')).rejects.toBe(NO_BRIDGE)
    await expect(listen('data-changed', () => {})).rejects.toBe(NO_BRIDGE)
    await expect(emit('data-changed')).rejects.toBe(NO_BRIDGE)
    expect(convertFileSrc('/tmp/a.png')).toBe('/tmp/a.png')
  })
})
