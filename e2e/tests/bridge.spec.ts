import { readFileSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import type { Page } from '@playwright/test'
import { expect, test } from '../support/shell'

interface PageBridge {
  invoke(cmd: string, payload?: unknown, options?: { headers?: Record<string, string> }): Promise<unknown>
  listen(event: string, handler: (event: { event: string; payload: unknown }) => void): Promise<number>
}

// Runs a command through the page's own bridge; failures come back as { error } so they can be compared.
async function invokeInPage(page: Page, cmd: string, payload?: unknown): Promise<{ value?: unknown; error?: unknown }> {
  return page.evaluate(
    async ([cmd, payload]) => {
      const bridge = (window as unknown as { __ORVANE__: PageBridge }).__ORVANE__
      try {
        return { value: await bridge.invoke(cmd as string, payload) }
      } catch (error) {
        return { error }
      }
    },
    [cmd, payload] as const,
  )
}

// Registers a listener in the page; `received()` reads what it heard so far.
async function listenInPage(page: Page, event: string) {
  await page.evaluate(async (event) => {
    const bridge = (window as unknown as { __ORVANE__: PageBridge }).__ORVANE__
    const heard: unknown[] = ((window as unknown as { heard: Record<string, unknown[]> }).heard ??= {})[event] = []
    await bridge.listen(event, (message) => heard.push(message.payload))
  }, event)
  return {
    received: () => page.evaluate((event) => (window as unknown as { heard: Record<string, unknown[]> }).heard[event], event),
  }
}

test.describe('command bridge in browser mode', () => {
  test.beforeEach(async ({ page, shell }) => {
    await page.goto(shell.url)
    await expect(page.getByTestId('app-root')).toBeVisible()
  })

  test('a JSON command writes through the shell and answers null', async ({ page, shell }) => {
    const target = path.join(shell.home, 'export.bin')
    writeFileSync(target, 'an older and longer content')
    const bytes = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0, 255])
    expect(await invokeInPage(page, 'save_binary_file', { path: target, dataBase64: bytes.toString('base64') })).toEqual({ value: null })
    expect(readFileSync(target)).toEqual(bytes)
  })

  test('failures reject with the error string, and the target stays as it was', async ({ page, shell }) => {
    const target = path.join(shell.home, 'kept.txt')
    writeFileSync(target, 'keep me')
    const cases: [string, unknown, string][] = [
      ['save_binary_file', { path: target, dataBase64: 'bmV' }, 'Invalid padding'],
      ['save_binary_file', { dataBase64: 'bmV3' }, 'invalid args `path` for command `save_binary_file`: command save_binary_file missing required key path'],
      ['vault_read', { rel: 5 }, 'invalid args `rel` for command `vault_read`: invalid type: integer `5`, expected a string'],
      ['widget_update', { json: '{}' }, '이 플랫폼은 홈 화면 위젯 커맨드를 지원하지 않습니다'],
      ['Vault_root', {}, 'Command Vault_root not found'],
    ]
    for (const [cmd, payload, error] of cases) expect(await invokeInPage(page, cmd, payload), cmd).toEqual({ error })
    expect(readFileSync(target, 'utf8')).toBe('keep me')
  })

  test('raw bytes reach the shell as bytes, not JSON', async ({ page }) => {
    const answer = await page.evaluate(async () => {
      const bridge = (window as unknown as { __ORVANE__: PageBridge }).__ORVANE__
      const mebibyte = new Uint8Array(1024 * 1024).fill(7)
      return bridge.invoke('vault_read', mebibyte, { headers: { 'rel-path': 'ignored.png' } }).catch((error: unknown) => error)
    })
    expect(answer).toBe(
      'invalid args `rel` for command `vault_read`: command vault_read expected a value for key rel but the IPC call used a bytes payload',
    )
  })

  test('large and small answers arrive whole, as raw bytes and as JSON text', async ({ page }) => {
    const mismatches = await page.evaluate(async () => {
      const bridge = (window as unknown as { __ORVANE__: PageBridge }).__ORVANE__
      const found: string[] = []
      for (const size of [100, 600 * 1024]) {
        // Every byte value, and text whose three-byte characters straddle any chunk boundary.
        const bytes = Uint8Array.from({ length: size }, (_, at) => (at * 7) % 256)
        const text = Array.from({ length: size / 4 }, (_, at) => (at % 3 === 0 ? '할' : String.fromCharCode(97 + (at % 26)))).join('')
        const base64 = btoa(Array.from(bytes, (byte) => String.fromCharCode(byte)).join(''))
        const root = (await bridge.invoke('vault_root')) as string
        await bridge.invoke('save_binary_file', { path: `${root}/notes/bytes-${size}.bin`, dataBase64: base64 })
        await bridge.invoke('vault_write', { rel: `notes/text-${size}.md`, content: text })
        const readBytes = new Uint8Array((await bridge.invoke('vault_read_bytes', { rel: `notes/bytes-${size}.bin` })) as ArrayBuffer)
        if (readBytes.length !== size || readBytes.some((byte, at) => byte !== bytes[at])) found.push(`bytes of ${size}`)
        if ((await bridge.invoke('vault_read', { rel: `notes/text-${size}.md` })) !== text) found.push(`text of ${size}`)
      }
      return found
    })
    expect(mismatches).toEqual([])
  })

  test('an event the page emits reaches its own listener', async ({ page }) => {
    const listener = await listenInPage(page, 'data-changed')
    expect(await invokeInPage(page, 'plugin:event|emit', { event: 'data-changed', payload: 'vault' })).toEqual({ value: null })
    await expect.poll(listener.received).toEqual(['vault'])
  })

  test('an event emitted in the shell reaches every listening page', async ({ page, context, shell }) => {
    const second = await context.newPage()
    await second.goto(shell.url)
    const first = await listenInPage(page, 'vault-changed')
    const other = await listenInPage(second, 'vault-changed')
    // Another client of the shell emits; the shell fans the event out to the pages.
    const emitted = await shell.invoke('plugin:event|emit', { event: 'vault-changed', payload: ['notes/a.md'] })
    expect(emitted).toEqual({ status: 200, body: null })
    // The workspaces write their inbox folder meanwhile, and the watcher reports that too.
    await expect.poll(first.received).toContainEqual(['notes/a.md'])
    await expect.poll(other.received).toContainEqual(['notes/a.md'])
  })
})
