// @vitest-environment jsdom
import { act } from 'react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { installLinkClicks } from '../host/linkClicks'
import { installFakeBridge, type FakeBridge } from '../host/testing/fakeBridge'
import { ExternalLinkHandler } from './ExternalLinkHandler'
import { isExternalLinkTarget, openExternalUrl, toExternalHttpUrl } from '../ui/kit/externalLinks'
import { mount, type Mounted } from '../ui/testing/mount'

describe('toExternalHttpUrl', () => {
  it.each([
    ['https://example.com/a', 'https://example.com/a'],
    ['  HTTP://Example.com/Path  ', 'HTTP://Example.com/Path'],
    ['www.example.com', 'https://www.example.com'],
    [' WWW.Example.com/x ', 'https://WWW.Example.com/x'],
    ['#heading', null],
    ['notes/plan.md', null],
    ['mailto:someone@example.com', null],
    ['ftp://example.com', null],
    ['httpsexample.com', null],
    ['', null],
  ])('%j gives %j', (text, url) => expect(toExternalHttpUrl(text)).toBe(url))
})

describe('isExternalLinkTarget', () => {
  it.each([
    ['<a href="https://example.com"><b id="t">x</b></a>', true],
    ['<a id="t" href="www.example.com">x</a>', true],
    ['<a href="#top"><span id="t">x</span></a>', false],
    ['<a id="t">no href</a>', false],
    ['<p><span id="t">plain</span></p>', false],
  ])('%s', (html, expected) => {
    document.body.innerHTML = html
    expect(isExternalLinkTarget(document.getElementById('t')!)).toBe(expected)
  })
})

let bridge: FakeBridge
const opened = (): unknown[] => bridge.calls.filter((call) => call.cmd === 'plugin:opener|open_url').map((call) => call.payload)

beforeEach(() => {
  bridge = installFakeBridge()
  bridge.handle('plugin:opener|open_url', () => null)
})
afterEach(() => {
  bridge.uninstall()
  document.body.innerHTML = ''
  vi.restoreAllMocks()
})

describe('openExternalUrl', () => {
  it('opens the mapped address without a "with" member and ignores other texts', async () => {
    await openExternalUrl(' www.example.com ')
    await openExternalUrl('mailto:a@example.com')
    expect(opened()).toEqual([{ url: 'https://www.example.com' }])
  })

  it('logs a refusal instead of rejecting', async () => {
    bridge.handle('plugin:opener|open_url', () => {
      throw 'Not allowed to open url https://example.com'
    })
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined)
    await expect(openExternalUrl('https://example.com')).resolves.toBeUndefined()
    expect(logged).toHaveBeenCalledWith('[externalLink] 링크 열기 실패:', 'Not allowed to open url https://example.com')
  })
})

describe('the link handler', () => {
  let mounted: Mounted
  let removeLinkClicks: () => void
  // Registered on the window after everything else: sees whether the click kept its default and
  // whether it got past the link handler, then stops jsdom's navigation.
  let reachedWindow: boolean
  let keptDefault: boolean
  function observe(event: Event): void {
    reachedWindow = true
    keptDefault = !event.defaultPrevented
    event.preventDefault()
  }

  beforeEach(async () => {
    removeLinkClicks = installLinkClicks(window)
    window.addEventListener('click', observe)
    mounted = await mount(<ExternalLinkHandler />)
  })
  afterEach(async () => {
    await mounted.unmount()
    removeLinkClicks()
    window.removeEventListener('click', observe)
  })

  async function click(html: string, init: MouseEventInit = {}): Promise<void> {
    document.body.insertAdjacentHTML('beforeend', html)
    reachedWindow = false
    keptDefault = true
    const target = document.getElementById('t')!
    target.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, composed: true, ...init }))
    target.closest('section, a')?.remove()
    await act(() => bridge.settle())
  }

  it.each([
    ['<a id="t" href="www.example.com">x</a>', 'https://www.example.com'],
    ['<a href=" HTTPS://Example.com/A "><em id="t">child</em></a>', 'HTTPS://Example.com/A'],
    ['<a id="t" href="https://example.com" target="_blank">new window</a>', 'https://example.com'],
  ])('opens %s once, in the system browser', async (html, url) => {
    await click(html)
    expect(opened()).toEqual([{ url }])
    expect(reachedWindow).toBe(false)
  })

  it('a Ctrl-click on a web link opens it once', async () => {
    await click('<a id="t" href="https://example.com/ctrl">x</a>', { ctrlKey: true })
    expect(opened()).toEqual([{ url: 'https://example.com/ctrl' }])
  })

  it.each([
    ['an in-page anchor', '<a id="t" href="#part">x</a>'],
    ['a relative path', '<a id="t" href="notes/plan.md">x</a>'],
    ['a mail address', '<a id="t" href="mailto:a@example.com">x</a>'],
    ['a link of a panel with its own links', '<section data-own-links><a id="t" href="https://example.com">x</a></section>'],
  ])('leaves %s to the page', async (_name, html) => {
    await click(html)
    expect(opened()).toEqual([])
    expect(reachedWindow).toBe(true)
    expect(keptDefault).toBe(true)
  })

  it('leaves a new-window mail link to the new-window handler, which opens it once', async () => {
    await click('<a id="t" href="mailto:a@example.com" target="_blank">x</a>')
    expect(opened()).toEqual([{ url: 'mailto:a@example.com' }])
  })

  it('stops listening when unmounted', async () => {
    await mounted.unmount()
    mounted = await mount(null)
    await click('<a id="t" href="https://example.com">x</a>')
    expect(opened()).toEqual([])
    expect(keptDefault).toBe(true)
  })
})
