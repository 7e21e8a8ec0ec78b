// A note saved as PNG: a 200-line note with four 800 × 600 images rendered off-screen and captured at
// twice its scale, time and the renderer's peak resident memory (reference: the same images drawn straight onto a
// canvas of the capture's size and encoded, in the same page).
import { readFileSync, writeFileSync } from 'node:fs'
import { openBundlePage } from './support/pageBundle.mjs'
import { median } from './support/median.mjs'

const LINES = 200
const IMAGES = 4
const RUNS = 5

const { browser, page } = await openBundlePage(`
  export { captureElementPng } from './src/ui/imageExport/captureElementPng'
  export { renderNoteArea } from './src/ui/cardEditor/noteSnapshot'
`, 'shot', `<!doctype html><html><head><style>
  .note-shot-area { position: fixed; top: 0; left: -10000px; width: 720px; padding: 32px; background: white; font-size: 14px; line-height: 1.6 }
  .note-shot-area img { max-width: 100% }
</style></head><body></body></html>`)
const browserCdp = await browser.newBrowserCDPSession()

// The renderer processes' peak resident memory during the work: canvases live outside the script heap.
async function rendererPids() {
  const { processInfo } = await browserCdp.send('SystemInfo.getProcessInfo')
  return processInfo.filter((info) => info.type === 'renderer').map((info) => info.id)
}

async function peakMemory(work) {
  const pids = await rendererPids()
  // Writing 5 resets the kernel's high-water mark of the process's resident set.
  for (const pid of pids) writeFileSync(`/proc/${pid}/clear_refs`, '5')
  const result = await work()
  const peaks = pids.map((pid) => Number(/VmHWM:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1] ?? 0))
  return { result, peakMb: Math.max(...peaks) / 1024 }
}

await page.evaluate(async ({ IMAGES }) => {
  window.images = []
  for (let n = 0; n < IMAGES; n++) {
    const canvas = document.createElement('canvas')
    canvas.width = 800
    canvas.height = 600
    const context = canvas.getContext('2d')
    const gradient = context.createLinearGradient(0, 0, 800, 600)
    gradient.addColorStop(0, `hsl(${n * 80}, 70%, 50%)`)
    gradient.addColorStop(1, `hsl(${n * 80 + 40}, 70%, 80%)`)
    context.fillStyle = gradient
    context.fillRect(0, 0, 800, 600)
    window.images.push(canvas.toDataURL('image/png'))
  }
}, { IMAGES })

const capture = () => page.evaluate(async ({ LINES }) => {
  const body = Array.from({ length: LINES }, (_, i) => (i % 20 === 0 ? `## 절 ${i / 20}` : `- 항목 ${i}: 결정 사항과 **담당자**, 날짜 2026-03-${String((i % 28) + 1).padStart(2, '0')}`)).join('\n')
  const area = window.shot.renderNoteArea('note-shot-area', '200줄 회의록', body)
  const blocks = area.querySelector('.md-body').children
  window.images.forEach((src, n) => {
    const image = document.createElement('img')
    image.src = src
    blocks[Math.floor(((n + 1) * blocks.length) / (window.images.length + 1))].after(image)
  })
  await Promise.all([...area.querySelectorAll('img')].map((image) => image.decode()))
  const started = performance.now()
  const png = await window.shot.captureElementPng(area)
  const ms = performance.now() - started
  const size = { width: area.offsetWidth * 2, height: area.offsetHeight * 2 }
  area.remove()
  return { ms, bytes: png.size, ...size }
}, { LINES })

const reference = (size) => page.evaluate(async ({ width, height }) => {
  const images = await Promise.all(window.images.map(async (src) => {
    const image = new Image()
    image.src = src
    await image.decode()
    return image
  }))
  const started = performance.now()
  const canvas = document.createElement('canvas')
  canvas.width = width
  canvas.height = height
  const context = canvas.getContext('2d')
  context.fillStyle = '#ffffff'
  context.fillRect(0, 0, width, height)
  images.forEach((image, n) => context.drawImage(image, 64, 200 + n * 1400, 1440, 1080))
  const png = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'))
  return { ms: performance.now() - started, bytes: png.size }
}, size)

const shots = []
const shotPeaks = []
const plains = []
const plainPeaks = []
for (let run = 0; run < RUNS; run++) {
  const shot = await peakMemory(capture)
  shots.push(shot.result)
  shotPeaks.push(shot.peakMb)
  const plain = await peakMemory(() => reference(shot.result))
  plains.push(plain.result.ms)
  plainPeaks.push(plain.peakMb)
}
await browser.close()

const last = shots.at(-1)
const ms = median(shots.map((shot) => shot.ms))
const plainMs = median(plains)
console.log(`note_png_capture_${LINES}_lines_${IMAGES}_images: ${ms.toFixed(0)} ms for ${last.width}x${last.height} px (reference canvas_draw_and_encode: ${plainMs.toFixed(0)} ms, ratio ${(ms / plainMs).toFixed(2)}x)`)
console.log(`note_png_capture_peak_rss: ${median(shotPeaks).toFixed(0)} MB (reference canvas_draw_and_encode_peak_rss: ${median(plainPeaks).toFixed(0)} MB)`)
