// @vitest-environment jsdom
import { act } from 'react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { ImageLightbox } from './ImageLightbox'
import { suppressLightbox } from '../ui/kit/lightboxSuppression'
import { mount, type Mounted } from '../ui/testing/mount'

let mounted: Mounted
// What a handler of the page below the lightbox sees.
let pageClicks: number
let pageKeys: string[]
const countClick = () => pageClicks++
const recordKey = (event: KeyboardEvent) => pageKeys.push(event.key)

beforeEach(async () => {
  pageClicks = 0
  pageKeys = []
  document.addEventListener('click', countClick)
  document.addEventListener('keydown', recordKey)
  mounted = await mount(<ImageLightbox />)
})
afterEach(async () => {
  await mounted.unmount()
  document.removeEventListener('click', countClick)
  document.removeEventListener('keydown', recordKey)
  document.body.innerHTML = ''
  vi.useRealTimers()
})

const overlay = () => document.querySelector<HTMLElement>('.image-lightbox')
const shownSource = () => overlay()?.querySelector('img')?.getAttribute('src') ?? null

function clickImage(html: string): void {
  document.body.insertAdjacentHTML('beforeend', html)
  act(() => {
    document.getElementById('t')!.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true }))
  })
}

function press(key: string): void {
  act(() => {
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }))
  })
}

describe('opening', () => {
  it.each([
    ['the full-size file', '<img id="t" class="md-attachment" src="http://a.test/p.jpg" data-original="http://a.test/p.orig.jpg">', 'http://a.test/p.orig.jpg'],
    ['its own source without data-original', '<img id="t" class="md-attachment" src="http://a.test/q.png">', 'http://a.test/q.png'],
  ])('shows %s, and the page does not see the click', (_name, html, source) => {
    clickImage(html)
    expect(shownSource()).toBe(source)
    expect(overlay()!.querySelector('img')!.getAttribute('alt')).toBe('')
    expect(pageClicks).toBe(0)
  })

  it.each([
    ['an image in a card preview on the board', '<div class="board-card-content"><p><img id="t" class="md-attachment" src="http://a.test/p.jpg"></p></div>'],
    ['an image that is no attachment', '<img id="t" src="http://a.test/p.jpg">'],
  ])('ignores %s', (_name, html) => {
    clickImage(html)
    expect(overlay()).toBeNull()
    expect(pageClicks).toBe(1)
  })

  it('falls back to the display image once when the full-size file fails to load', () => {
    clickImage('<img id="t" class="md-attachment" src="http://a.test/p.jpg" data-original="http://a.test/p.orig.jpg">')
    act(() => overlay()!.querySelector('img')!.dispatchEvent(new Event('error')))
    expect(shownSource()).toBe('http://a.test/p.jpg')
    act(() => overlay()!.querySelector('img')!.dispatchEvent(new Event('error')))
    expect(shownSource()).toBe('http://a.test/p.jpg')
    expect(overlay()).not.toBeNull()
  })
})

describe('suppression', () => {
  it.each([
    [0, false],
    [199, false],
    [201, true],
  ])('a click %i ms after suppressLightbox() opens it: %s', (elapsed, opens) => {
    vi.useFakeTimers({ now: 1_000_000 })
    suppressLightbox()
    vi.setSystemTime(1_000_000 + elapsed)
    clickImage('<img id="t" class="md-attachment" src="http://a.test/p.jpg">')
    expect(overlay() !== null).toBe(opens)
    expect(pageClicks).toBe(opens ? 0 : 1)
  })

  it('a later call replaces the deadline', () => {
    vi.useFakeTimers({ now: 1_000_000 })
    suppressLightbox(1000)
    suppressLightbox(10)
    vi.setSystemTime(1_000_010)
    clickImage('<img id="t" class="md-attachment" src="http://a.test/p.jpg">')
    expect(overlay()).not.toBeNull()
  })
})

describe('closing', () => {
  it('Escape closes it and reaches no key handler underneath', () => {
    clickImage('<img id="t" class="md-attachment" src="http://a.test/p.jpg">')
    press('Escape')
    expect(overlay()).toBeNull()
    expect(pageKeys).toEqual([])
  })

  it('other keys, and Escape while closed, pass through', () => {
    press('Escape')
    clickImage('<img id="t" class="md-attachment" src="http://a.test/p.jpg">')
    press('a')
    expect(overlay()).not.toBeNull()
    expect(pageKeys).toEqual(['Escape', 'a'])
  })

  it('a click on the enlarged image closes it', () => {
    clickImage('<img id="t" class="md-attachment" src="http://a.test/p.jpg">')
    act(() => overlay()!.querySelector('img')!.dispatchEvent(new MouseEvent('click', { bubbles: true })))
    expect(overlay()).toBeNull()
  })
})
