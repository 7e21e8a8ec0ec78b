// Writes the mobile launch splash's assets into src/mobile/assets: the animated logo figure (Lottie),
// the same figure as a static SVG, and the pixel wordmark. Run with `node scripts/splashAssets.mjs`
// after changing the drawing below; the output is committed.
import { mkdirSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { fileURLToPath } from 'node:url'

const OUT = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'src', 'mobile', 'assets')

// The logo figure, one letter a pixel; the same drawing as the page's static boot splash and favicon.
const FIGURE = [
  'KKKKKKKKKKKK....',
  'KWWRWWWWWWWKK...',
  'KWWRWWWWWWWKYK..',
  'KWWRWWWWWWWKYYK.',
  'KWWRWWWWWWWKKKKK',
  'KWWRWWWWWWWWWWWK',
  'KWWRWWWWWWWWWWWK',
  'KWWRBBBBBBBBBBWK',
  'KWWRWWWWWWWWWWWK',
  'KWWRWWWWWWWWWWWK',
  'KWWRBBBBBBBBBBWK',
  'KWWRWWWWWWWWWWWK',
  'KWWRWWWWWWWWWWWK',
  'KWWRBBBBBBBBBBWK',
  'KWWRWWWWWWWWWWWK',
  'KWWRWWWWWWWWWWWK',
  'KWWRBBBBBBBBBBWK',
  'KWWRWWWWWWWWWWWK',
  'KKKKKKKKKKKKKKKK',
]
// Drawing order of the static figure's paths.
const TONES = { K: '#1d1d28', W: '#ffffff', B: '#212FF2', R: '#FF0121', Y: '#FFEE00' }

// Grid geometry in the 50 x 47 box: squares 10 % larger than their pitch, so neighbours overlap and
// no seams show.
const PITCH = 2.4672
const SIDE = 2.7171
const LEFT = 4.8094
const TOP = -0.125
// The animation's box is 50 x 50: the figure sits centred, 1.5 units lower.
const ANIM_TOP = TOP + 1.5

// The glint runs over this many pixels of the upper-left part, upper half first.
const GLINT_PIXELS = 28
const CREAM = '#fff6d6'
const ORANGE = '#ffb25c'
const FRAMES = 180

const num = (value) => String(Number(value.toFixed(4)))

function pixels() {
  return FIGURE.flatMap((line, row) => [...line].flatMap((tone, col) => (tone === '.' ? [] : [{ row, col, tone }])))
}

function staticFigure() {
  const paths = Object.entries(TONES).map(([tone, fill]) => {
    const runs = []
    FIGURE.forEach((line, row) => {
      for (const match of line.matchAll(new RegExp(`${tone}+`, 'g'))) {
        const width = SIDE + (match[0].length - 1) * PITCH
        runs.push(`M${num(LEFT + match.index * PITCH)} ${num(TOP + row * PITCH)}h${num(width)}v${num(SIDE)}h${num(-width)}z`)
      }
    })
    return `<path fill="${fill}" d="${runs.join('')}"/>`
  })
  return `<svg xmlns="http://www.w3.org/2000/svg" width="50" height="47" viewBox="0 0 50 47" shape-rendering="crispEdges" aria-hidden="true">${paths.join('')}</svg>\n`
}

const rgb = (hex) => [1, 3, 5].map((at) => Number((parseInt(hex.slice(at, at + 2), 16) / 255).toFixed(4)))

function glintOrder(all) {
  return [...all].sort((a, b) => a.row + a.col - (b.row + b.col) || a.row - b.row).slice(0, GLINT_PIXELS)
}

function fillOf(pixel, glint) {
  const base = rgb(TONES[pixel.tone])
  const at = glint.indexOf(pixel)
  if (at < 0) return { ty: 'fl', o: { a: 0, k: 100 }, c: { a: 0, k: [...base, 1] }, r: 1, nm: 'fill' }
  // The upper half lights up first, the lower half a third later: the glint moves down.
  const upper = at < GLINT_PIXELS / 2
  const steps = upper ? [base, rgb(CREAM), rgb(ORANGE), base] : [base, rgb(ORANGE), rgb(CREAM), base]
  const keys = steps.map((colour, index) => ({
    t: (index * FRAMES) / 3,
    s: [...colour, 1],
    ...(index < steps.length - 1 ? { i: { x: [0.5], y: [1] }, o: { x: [0.5], y: [0] } } : {}),
  }))
  return { ty: 'fl', o: { a: 0, k: 100 }, c: { a: 1, k: keys }, r: 1, nm: 'fill' }
}

function squareLayer(pixel, index, glint) {
  const x = LEFT + pixel.col * PITCH + SIDE / 2
  const y = ANIM_TOP + pixel.row * PITCH + SIDE / 2
  return {
    ddd: 0,
    ind: index + 1,
    ty: 4,
    nm: `px ${pixel.row},${pixel.col}`,
    sr: 1,
    ks: {
      o: { a: 0, k: 100 },
      r: { a: 0, k: 0 },
      p: { a: 0, k: [Number(x.toFixed(4)), Number(y.toFixed(4)), 0] },
      a: { a: 0, k: [0, 0, 0] },
      s: { a: 0, k: [110, 110, 100] },
    },
    ao: 0,
    shapes: [
      { ty: 'rc', d: 1, s: { a: 0, k: [Number((SIDE / 1.1).toFixed(4)), Number((SIDE / 1.1).toFixed(4))] }, p: { a: 0, k: [0, 0] }, r: { a: 0, k: 0 }, nm: 'square' },
      fillOf(pixel, glint),
    ],
    ip: 0,
    op: FRAMES,
    st: 0,
    bm: 0,
  }
}

function animation() {
  const all = pixels()
  const glint = glintOrder(all)
  return {
    v: '5.7.0',
    fr: 60,
    ip: 0,
    op: FRAMES,
    w: 50,
    h: 50,
    nm: 'tessun',
    ddd: 0,
    assets: [{ id: 'figure', layers: all.map((pixel, index) => squareLayer(pixel, index, glint)) }],
    layers: [
      {
        ddd: 0,
        ind: 1,
        ty: 0,
        nm: 'figure',
        refId: 'figure',
        sr: 1,
        ks: { o: { a: 0, k: 100 }, r: { a: 0, k: 0 }, p: { a: 0, k: [25, 25, 0] }, a: { a: 0, k: [25, 25, 0] }, s: { a: 0, k: [100, 100, 100] } },
        ao: 0,
        w: 50,
        h: 50,
        ip: 0,
        op: FRAMES,
        st: 0,
        bm: 0,
      },
    ],
    markers: [],
  }
}

// The wordmark's glyph outlines, drawn four times: shadow, blue, red and the yellow face on top.
const TITLE_GLYPHS =
  'M4.9 2h13.2v4.4h-13.2zM0.5 6.4h4.4v4.4h-4.4zM18.1 6.4h4.4v4.4h-4.4zM0.5 10.8h4.4v4.4h-4.4zM18.1 10.8h4.4v4.4h-4.4zM0.5 15.2h4.4v4.4h-4.4zM18.1 15.2h4.4v4.4h-4.4zM0.5 19.6h4.4v4.4h-4.4zM18.1 19.6h4.4v4.4h-4.4zM0.5 24h4.4v4.4h-4.4zM18.1 24h4.4v4.4h-4.4zM4.9 28.4h13.2v4.4h-13.2zM26.9 10.8h4.4v4.4h-4.4zM35.7 10.8h8.8v4.4h-8.8zM26.9 15.2h8.8v4.4h-8.8zM44.5 15.2h4.4v4.4h-4.4zM26.9 19.6h4.4v4.4h-4.4zM26.9 24h4.4v4.4h-4.4zM26.9 28.4h4.4v4.4h-4.4zM53.3 10.8h4.4v4.4h-4.4zM70.9 10.8h4.4v4.4h-4.4zM53.3 15.2h4.4v4.4h-4.4zM70.9 15.2h4.4v4.4h-4.4zM53.3 19.6h4.4v4.4h-4.4zM70.9 19.6h4.4v4.4h-4.4zM57.7 24h4.4v4.4h-4.4zM66.5 24h4.4v4.4h-4.4zM62.1 28.4h4.4v4.4h-4.4zM84.1 10.8h13.2v4.4h-13.2zM97.3 15.2h4.4v4.4h-4.4zM84.1 19.6h17.6v4.4h-17.6zM79.7 24h4.4v4.4h-4.4zM97.3 24h4.4v4.4h-4.4zM84.1 28.4h17.6v4.4h-17.6zM106.1 10.8h4.4v4.4h-4.4zM114.9 10.8h8.8v4.4h-8.8zM106.1 15.2h8.8v4.4h-8.8zM123.7 15.2h4.4v4.4h-4.4zM106.1 19.6h4.4v4.4h-4.4zM123.7 19.6h4.4v4.4h-4.4zM106.1 24h4.4v4.4h-4.4zM123.7 24h4.4v4.4h-4.4zM106.1 28.4h4.4v4.4h-4.4zM123.7 28.4h4.4v4.4h-4.4zM136.9 10.8h13.2v4.4h-13.2zM132.5 15.2h4.4v4.4h-4.4zM150.1 15.2h4.4v4.4h-4.4zM132.5 19.6h22v4.4h-22zM132.5 24h4.4v4.4h-4.4zM136.9 28.4h13.2v4.4h-13.2z'

function title() {
  return (
    '<svg xmlns="http://www.w3.org/2000/svg" width="160" height="39" viewBox="0 0 160 39" overflow="hidden" role="img" aria-label="오르반노트">' +
    `<defs><path id="splash-title-glyphs" d="${TITLE_GLYPHS}"/></defs>` +
    '<use href="#splash-title-glyphs" fill="#000" transform="translate(0 3)"/>' +
    '<use href="#splash-title-glyphs" fill="#212FF2" transform="translate(3 3)"/>' +
    '<use href="#splash-title-glyphs" fill="#FF0121" transform="translate(3 0)"/>' +
    '<use href="#splash-title-glyphs" fill="#FFEE00"/>' +
    '</svg>\n'
  )
}

mkdirSync(OUT, { recursive: true })
writeFileSync(path.join(OUT, 'splash-tessun.json'), JSON.stringify(animation()) + '\n')
writeFileSync(path.join(OUT, 'splash-tessun-static.svg'), staticFigure())
writeFileSync(path.join(OUT, 'splash-title.svg'), title())
