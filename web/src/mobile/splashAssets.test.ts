import { readFileSync } from 'node:fs'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { describe, expect, it } from 'vitest'
import tessunAnim from './assets/splash-tessun.json'

const HERE = path.dirname(fileURLToPath(import.meta.url))
const read = (file: string) => readFileSync(path.join(HERE, file), 'utf8')

interface Layer {
  ks: { s: { k: number[] } }
  shapes: { ty: string; c?: { a: number; k: { t: number; s: number[] }[] | number[] } }[]
}

const paths = (svg: string) => svg.match(/<path fill="[^"]+" d="[^"]+"\/>/g)

describe('splash assets', () => {
  it('draw the same figure as the static boot splash, so the hand-over does not show', () => {
    const bootFigure = /<div id="boot-splash"[\s\S]*?<svg width="50"[\s\S]*?<\/svg>/.exec(read('../../index.html'))![0]
    expect(paths(read('assets/splash-tessun-static.svg'))).toEqual(paths(bootFigure))
  })

  it('animate the figure for 3 s at 60 frames, with a glint that ends where it started', () => {
    expect(tessunAnim).toMatchObject({ v: '5.7.0', fr: 60, ip: 0, op: 180, w: 50, h: 50 })
    expect(tessunAnim.layers).toHaveLength(1)
    const squares = tessunAnim.assets[0].layers as unknown as Layer[]
    expect(tessunAnim.assets.every((asset) => !('p' in asset))).toBe(true)
    expect(squares.every((square) => square.ks.s.k[0] === 110)).toBe(true)
    const glinting = squares.map((square) => square.shapes.find((shape) => shape.ty === 'fl')!.c!).filter((colour) => colour.a === 1)
    expect(glinting).toHaveLength(28)
    for (const colour of glinting) {
      const keys = colour.k as { t: number; s: number[] }[]
      expect(keys.map((key) => key.t)).toEqual([0, 60, 120, 180])
      expect(keys[3].s).toEqual(keys[0].s)
      expect(keys[1].s).not.toEqual(keys[0].s)
    }
  })

  it('name the wordmark for assistive technology', () => {
    expect(read('assets/splash-title.svg')).toMatch(/role="img" aria-label="오르반노트"/)
  })
})
