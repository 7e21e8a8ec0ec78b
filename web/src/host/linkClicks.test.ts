// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { installLinkClicks } from './linkClicks'

interface Click {
  href?: string
  target?: string
  button?: number
  ctrlKey?: boolean
  shiftKey?: boolean
  altKey?: boolean
  metaKey?: boolean
  /** Click a child of the anchor instead of the anchor itself. */
  onChild?: boolean
  /** An earlier handler of the page takes the click. */
  takenByPage?: boolean
}

const invoke = vi.fn(async () => null)
let uninstall: () => void

/// Clicks a fresh anchor; answers whether the click kept its default.
function click(options: Click): boolean {
  const anchor = document.createElement('a')
  if (options.href !== undefined) anchor.setAttribute('href', options.href)
  if (options.target) anchor.target = options.target
  const child = document.createElement('span')
  anchor.append(child)
  document.body.append(anchor)
  if (options.takenByPage) anchor.addEventListener('click', (event) => event.preventDefault())
  const event = new MouseEvent('click', {
    bubbles: true,
    cancelable: true,
    composed: true,
    button: options.button ?? 0,
    ctrlKey: options.ctrlKey,
    shiftKey: options.shiftKey,
    altKey: options.altKey,
    metaKey: options.metaKey,
  })
  ;(options.onChild ? child : anchor).dispatchEvent(event)
  anchor.remove()
  return keptDefault
}

// Registered after the link handler, so it sees the click as the browser would; it then stops
// jsdom from attempting the navigation.
let keptDefault = true
function observeDefault(event: Event): void {
  keptDefault = !event.defaultPrevented
  event.preventDefault()
}

beforeEach(() => {
  invoke.mockClear()
  window.__ORVANE__ = { invoke, listen: vi.fn(), unlisten: vi.fn(), convertFileSrc: (path: string) => path }
  uninstall = installLinkClicks(window)
  window.addEventListener('click', observeDefault)
})

afterEach(() => {
  window.removeEventListener('click', observeDefault)
  uninstall()
  delete window.__ORVANE__
})

describe('link clicks', () => {
  it.each<[string, Click, string]>([
    ['a new-window mailto link', { href: 'mailto:someone@example.com', target: '_blank' }, 'mailto:someone@example.com'],
    ['a new-window https link', { href: 'https://example.com/a?b=1', target: '_blank' }, 'https://example.com/a?b=1'],
    ['a tel link with Ctrl', { href: 'tel:+82-2-123-4567', ctrlKey: true }, 'tel:+82-2-123-4567'],
    ['an http link with Shift', { href: 'http://example.com/', shiftKey: true }, 'http://example.com/'],
    ['a click on an element inside the anchor', { href: 'https://example.com/', target: '_blank', onChild: true }, 'https://example.com/'],
  ])('hands %s to the opener', (_, options, url) => {
    expect(click(options)).toBe(false)
    expect(invoke).toHaveBeenCalledExactlyOnceWith('plugin:opener|open_url', { url }, undefined)
  })

  it.each<[string, Click]>([
    ['a link opening in the same window', { href: 'https://example.com/' }],
    ['a middle-button click', { href: 'mailto:someone@example.com', target: '_blank', button: 1 }],
    ['a click with Alt held', { href: 'mailto:someone@example.com', target: '_blank', altKey: true }],
    ['a click with Meta held', { href: 'https://example.com/', target: '_blank', metaKey: true }],
    ['a click the page has taken', { href: 'https://example.com/', target: '_blank', takenByPage: true }],
    ['a file link', { href: 'file:///etc/passwd', target: '_blank' }],
    ['a javascript link', { href: 'javascript:void(0)', target: '_blank' }],
    ['an ftp link with Ctrl', { href: 'ftp://example.com/', ctrlKey: true }],
    ['an anchor without an address', { target: '_blank' }],
  ])('leaves %s alone', (_, options) => {
    const keptDefault = click(options)
    expect(invoke).not.toHaveBeenCalled()
    if (!options.takenByPage) expect(keptDefault).toBe(true)
  })

  it('leaves links to the browser outside the shell', () => {
    delete window.__ORVANE__
    expect(click({ href: 'mailto:someone@example.com', target: '_blank' })).toBe(true)
  })

  it('stops listening once removed', () => {
    uninstall()
    expect(click({ href: 'mailto:someone@example.com', target: '_blank' })).toBe(true)
    expect(invoke).not.toHaveBeenCalled()
    uninstall = () => {}
  })
})
