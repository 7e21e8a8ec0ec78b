// @vitest-environment jsdom
import DOMPurify from 'dompurify'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { resetVaultBridgeForTests } from '../../data/vaultBridge'
import { installFakeBridge, type FakeBridge } from '../../host/testing/fakeBridge'
import { initAttachmentRendering, resetAttachmentRenderingForTests, resolveAttachmentUrl } from './attachmentUrls'
import { markdownToHtml } from './markdownToHtml'

const asset = (path: string) => '/__asset/' + encodeURIComponent(path)

function render(text: string, options?: { taskLinks?: boolean }): HTMLElement {
  const host = document.createElement('div')
  host.innerHTML = markdownToHtml(text, options)
  return host
}

function imageOf(address: string): HTMLImageElement {
  return render(`![pic](<${address}>)`).querySelector('img')!
}

let bridge: FakeBridge

async function cacheRoot(root: string | Error): Promise<void> {
  bridge.handle('vault_root', () => {
    if (root instanceof Error) throw root.message
    return root
  })
  await initAttachmentRendering()
}

beforeEach(() => {
  resetVaultBridgeForTests()
  resetAttachmentRenderingForTests()
  bridge = installFakeBridge()
})
afterEach(() => bridge.uninstall())

describe('attachment images', () => {
  it.each([
    ['C:/v', 'C:/v/attachments/2025-01/ab12.png', 'C:/v/attachments/2025-01/ab12.orig.png'],
    ['C:/v/', 'C:/v/attachments/2025-01/ab12.png', 'C:/v/attachments/2025-01/ab12.orig.png'],
    ['/home/mina/vault', '/home/mina/vault/attachments/2025-01/ab12.png', '/home/mina/vault/attachments/2025-01/ab12.orig.png'],
  ])('with root %s become asset URLs', async (root, display, original) => {
    await cacheRoot(root)
    const img = imageOf('/attachments/2025-01/ab12.png')
    expect(img.getAttribute('src')).toBe(asset(display))
    expect(img.getAttribute('data-original')).toBe(asset(original))
    expect(img.getAttribute('loading')).toBe('lazy')
    expect(img.classList.contains('md-attachment')).toBe(true)
  })

  it.each([
    ['a root that is not known yet', null],
    ['a root the shell could not give', new Error('vault 폴더 생성 실패: denied')],
  ])('keep their address with %s', async (_, root) => {
    if (root) await cacheRoot(root)
    const img = imageOf('/attachments/2025-01/ab12.png')
    expect(img.getAttribute('src')).toBe('/attachments/2025-01/ab12.png')
    expect(img.getAttribute('data-original')).toBe('/attachments/2025-01/ab12.orig.png')
    expect(img.classList.contains('md-attachment')).toBe(true)
  })

  it.each([
    ['/attachments/2025-01/my%20photo.png', '/v/attachments/2025-01/my photo.png', '/v/attachments/2025-01/my photo.orig.png'],
    ['/attachments/2025-01/bad%E0%A4%A.png', '/v/attachments/2025-01/bad%E0%A4%A.png', '/v/attachments/2025-01/bad%E0%A4%A.orig.png'],
    ['/attachments/2025-01/README', '/v/attachments/2025-01/README', '/v/attachments/2025-01/README'],
    ['/attachments/2025-01/./x/../ab12.png', '/v/attachments/2025-01/ab12.png', '/v/attachments/2025-01/ab12.orig.png'],
  ])('%s is looked up decoded and normalised', async (address, display, original) => {
    await cacheRoot('/v')
    expect(resolveAttachmentUrl(address)).toEqual({ display: asset(display), original: asset(original) })
  })

  it.each([
    '/attachments/../../etc/passwd',
    '/attachments/2025-01/../../x.png',
    '/attachments/%2e%2e/%2e%2e/x.png',
    '/attachments/%2E%2E/secret.png',
    '/attachments/..\\..\\x.png',
    '/attachments/C:/Windows/x.png',
    '/attachments/',
    '/attachments/a.png%00.txt',
  ])('%s leads out of the attachments folder and resolves to nothing', async (address) => {
    for (const root of [null, '/v']) {
      if (root) await cacheRoot(root)
      expect(resolveAttachmentUrl(address)).toEqual({ display: '', original: '' })
    }
  })

  it.each(['/attachments/../../etc/passwd', '/attachments/%2e%2e/%2e%2e/x.png'])('%s renders without a source', async (address) => {
    await cacheRoot('/v')
    const img = imageOf(address)
    expect(img.hasAttribute('src')).toBe(false)
    expect(img.hasAttribute('data-original')).toBe(false)
    expect(img.classList.contains('md-attachment')).toBe(false)
  })

  it('follow a changed vault root in a text rendered before', async () => {
    await cacheRoot('/old')
    expect(imageOf('/attachments/2025-01/ab12.png').getAttribute('src')).toBe(asset('/old/attachments/2025-01/ab12.png'))
    resetVaultBridgeForTests()
    await cacheRoot('/new')
    expect(imageOf('/attachments/2025-01/ab12.png').getAttribute('src')).toBe(asset('/new/attachments/2025-01/ab12.png'))
  })

  it.each(['https://example.com/a.png', 'attachments/2025-01/ab12.png'])('%s is left untouched', async (address) => {
    await cacheRoot('/v')
    const img = imageOf(address)
    expect(img.getAttribute('src')).toBe(address)
    expect(img.hasAttribute('data-original')).toBe(false)
    expect(img.className).toBe('')
  })
})

describe('card links', () => {
  it.each([
    [true, 'note://42', '42'],
    [true, 'note://4a', null],
    [false, 'note://42', null],
    [false, 'note://4a', null],
  ])('with taskLinks %s, %s', (taskLinks, href, id) => {
    const anchor = render(`[card](${href})`, { taskLinks }).querySelector('a')!
    expect(anchor.hasAttribute('href')).toBe(false)
    expect(anchor.getAttribute('data-task-id')).toBe(id)
    expect(anchor.classList.contains('chat-card-link')).toBe(id !== null)
  })

  it('are off again after a call that asked for them, even one that threw', () => {
    expect(render('[a](note://7)', { taskLinks: true }).querySelector('[data-task-id]')).not.toBeNull()
    expect(render('[a](note://7)').querySelector('[data-task-id]')).toBeNull()

    vi.spyOn(DOMPurify, 'sanitize').mockImplementationOnce(() => {
      throw new Error('boom')
    })
    // A text not rendered before, so it is not served from the kept results.
    expect(() => markdownToHtml('[b](note://8)', { taskLinks: true })).toThrow('boom')
    expect(DOMPurify.sanitize('<a href="note://7">a</a>')).not.toContain('data-task-id')
  })
})

describe('block rules', () => {
  it.each([
    ['Title\n===', '<p>Title<br>===</p>'],
    ['Title\n---', '<p>Title</p><hr>'],
    ['one\ntwo', '<p>one<br>two</p>'],
    ['', ''],
  ])('%j renders as %s', (text, html) => {
    expect(markdownToHtml(text).replace(/\n/g, '')).toBe(html)
  })

  it('drops scripts and handlers', () => {
    const html = markdownToHtml('<img src="x" onerror="alert(1)"><script>alert(2)</script>')
    expect(html).not.toMatch(/onerror|script/)
  })
})
