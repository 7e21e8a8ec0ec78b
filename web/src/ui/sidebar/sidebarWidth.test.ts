// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest'
import { parsePanelWidth } from '../panelWidth'
import { clampSidebarWidth, readStoredSidebarWidth, saveSidebarWidth, sidebarWidthMax } from './sidebarWidth'

beforeEach(() => localStorage.clear())

describe('sidebar width', () => {
  it.each([
    [1920, 560],
    [1000, 500],
    [300, 180],
    [359, 180],
  ])('largest width in a %i px window is %i', (windowWidth, max) => expect(sidebarWidthMax(windowWidth)).toBe(max))

  it.each([
    ['inside the range', 250.4, 1920, 250],
    ['below the minimum', 20, 1920, 180],
    ['above the maximum', 900, 1920, 560],
    ['above half the window', 400, 600, 300],
    ['a stored 400 in a 300 px window', 400, 300, 180],
    ['not a number gives the fallback', Number.NaN, 1920, 300],
    ['the fallback within a narrow window', Number.POSITIVE_INFINITY, 400, 200],
  ])('%s', (_, width, windowWidth, expected) => expect(clampSidebarWidth(width, windowWidth)).toBe(expected))

  it.each([
    [null, null],
    ['', null],
    ['  ', null],
    ['abc', null],
    ['0', null],
    ['-40', null],
    ['320.6', 321],
  ])('reads the stored text %j as %j', (text, width) => expect(parsePanelWidth(text)).toBe(width))

  it('saves the clamped width and reads it back', () => {
    window.innerWidth = 1920
    expect(saveSidebarWidth(999)).toBe(560)
    expect(localStorage.getItem('task_sidebar_width')).toBe('560')
    expect(readStoredSidebarWidth()).toBe(560)
  })
})
