// Colours as the engine computes them, compared channel by channel. `installProbe` puts helpers on
// the page that paint a colour and read the pixel back, which normalises rgb(), color(srgb ...) and
// the rest alike.
import type { Page } from '@playwright/test'
import { expect } from './shell'

export type Rgba = [number, number, number, number]
export type Colour = string | [string, number, string] // a hex colour, or color-mix(in srgb, a p%, b)

export function hexRgb(hex: string): number[] {
  const named: Record<string, string> = { white: '#ffffff' }
  const value = (named[hex] ?? hex).slice(1)
  return [0, 2, 4].map((at) => parseInt(value.slice(at, at + 2), 16))
}

/// color-mix(in srgb, a share, b) of two painted colours, alpha included.
export function mixRgba(a: Rgba, share: number, b: Rgba): Rgba {
  const alpha = a[3] * share + b[3] * (1 - share)
  if (alpha === 0) return [0, 0, 0, 0]
  const channel = (i: number) => Math.round((a[i] * a[3] * share + b[i] * b[3] * (1 - share)) / alpha)
  return [channel(0), channel(1), channel(2), Math.round(alpha)]
}

export const TRANSPARENT: Rgba = [0, 0, 0, 0]

export function expected(colour: Colour): Rgba {
  if (typeof colour === 'string') return [...hexRgb(colour), 255] as Rgba
  const [a, share, b] = colour
  return mixRgba(expected(a), share, expected(b))
}

export async function setTheme(page: Page, theme: 'light' | 'dark') {
  await page.evaluate((dark) => {
    if (dark) document.documentElement.setAttribute('data-theme', 'dark')
    else document.documentElement.removeAttribute('data-theme')
  }, theme === 'dark')
}

interface Probe {
  rgbaOf(colour: string): Rgba
  resolvedRgba(value: string): Rgba
}

export async function installProbe(page: Page) {
  await page.evaluate(() => {
    const canvas = document.createElement('canvas')
    canvas.width = canvas.height = 1
    const context = canvas.getContext('2d', { willReadFrequently: true })!
    const probe = document.createElement('div')
    document.body.append(probe)
    Object.assign(window, {
      rgbaOf(colour: string) {
        context.clearRect(0, 0, 1, 1)
        context.fillStyle = colour
        context.fillRect(0, 0, 1, 1)
        return [...context.getImageData(0, 0, 1, 1).data]
      },
      resolvedRgba(value: string) {
        probe.style.color = value
        return (window as unknown as Probe).rgbaOf(getComputedStyle(probe).color)
      },
    })
  })
}

/// A colour value as the page resolves it at the root ("var(--accent-red)", "#fff").
export function resolvedRgba(page: Page, value: string): Promise<Rgba> {
  return page.evaluate((colour) => (window as unknown as Probe).resolvedRgba(colour), value)
}

export function variableRgba(page: Page, name: string): Promise<Rgba> {
  return resolvedRgba(page, `var(${name})`)
}

/// The colour the engine computed for a property ("color", "backgroundColor") of the first match,
/// or of its pseudo-element ("::before").
export function computedRgba(page: Page, selector: string, property = 'color', pseudo?: string): Promise<Rgba> {
  return page.evaluate(
    ([target, name, part]) => {
      const style = getComputedStyle(document.querySelector(target!)!, part) as unknown as Record<string, string>
      return (window as unknown as Probe).rgbaOf(style[name!])
    },
    [selector, property, pseudo],
  )
}

/// The colour stops of the first gradient in a computed background image, in order.
export function gradientStops(page: Page, selector: string, pseudo?: string): Promise<Rgba[]> {
  return page.evaluate(
    ([target, part]) => {
      const image = getComputedStyle(document.querySelector(target!)!, part).backgroundImage
      const colours = image.match(/(?:rgba?|color|lab|lch|oklab|oklch)\([^)]*\)/g) ?? []
      return colours.map((colour) => (window as unknown as Probe).rgbaOf(colour))
    },
    [selector, pseudo],
  )
}

/// Within one step per channel; translucent colours lose a little more in the canvas round trip.
export function expectClose(actual: Rgba, wanted: Rgba, label: string) {
  const off = actual.map((channel, i) => Math.abs(channel - wanted[i]))
  const tolerance = wanted[3] < 255 ? 3 : 1
  expect(Math.max(...off), `${label}: ${actual} against ${wanted}`).toBeLessThanOrEqual(tolerance)
}
