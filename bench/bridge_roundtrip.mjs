// Round trip of one bridge call from the page, in browser mode: a small JSON command, and 1 MiB of
// raw bytes each way. The reference is the plain fetch of a small static file from the same server.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { launchChromium, startShell } from './support/browserShell.mjs'

const MEBIBYTE = 1024 * 1024
const home = mkdtempSync(path.join(tmpdir(), 'orvane-bench-'))
const dataDir = path.join(home, 'data/com.lumora.orvanenote')
mkdirSync(path.join(dataDir, 'vault/bench'), { recursive: true })
writeFileSync(path.join(dataDir, 'vault/bench/payload.bin'), Buffer.alloc(MEBIBYTE, 7))

const shell = await startShell(home)
const browser = await launchChromium()
const page = await browser.newPage()
await page.goto(shell.url)

// Median milliseconds per call, measured in the page; each call waits for the previous answer.
const figures = await page.evaluate(async (MEBIBYTE) => {
  const bridge = window.__ORVANE__
  async function median(runs, call) {
    for (let i = 0; i < 10; i++) await call(i)
    const times = []
    for (let i = 0; i < runs; i++) {
      const started = performance.now()
      await call(i)
      times.push(performance.now() - started)
    }
    times.sort((a, b) => a - b)
    return times[Math.floor(runs / 2)]
  }
  const settle = (promise) => promise.then((value) => ({ value }), (error) => ({ error }))
  const payload = new Uint8Array(MEBIBYTE).fill(7)
  // Tells whether the shell answers vault files raw yet; until then there is nothing to time.
  const rawOut = await settle(bridge.invoke('vault_read_bytes', { rel: 'bench/payload.bin' }))
  return {
    // A command that answers: an error answer would time the failure path instead.
    json: await median(300, () => bridge.invoke('plugin:app|version')),
    staticFile: await median(300, () => fetch('/favicon.svg', { cache: 'no-store' }).then((response) => response.text())),
    rawIn: await median(40, (i) => settle(bridge.invoke('save_attachment', payload, { headers: { 'rel-path': `bench/${i}.bin` } }))),
    rawOut: rawOut.value instanceof ArrayBuffer && rawOut.value.byteLength === MEBIBYTE
      ? await median(40, () => bridge.invoke('vault_read_bytes', { rel: 'bench/payload.bin' }))
      : null,
  }
}, MEBIBYTE)

await browser.close()
await shell.stop()
rmSync(home, { recursive: true, force: true })

console.log(`bridge_json_roundtrip_median: ${(figures.json * 1000).toFixed(0)} us (reference static_file_fetch_median: ${(figures.staticFile * 1000).toFixed(0)} us)`)
console.log(`bridge_raw_in_1mib_median: ${figures.rawIn.toFixed(2)} ms`)
if (figures.rawOut === null) console.log('bridge_raw_out_1mib_median: skipped (vault_read_bytes does not answer bytes yet)')
else console.log(`bridge_raw_out_1mib_median: ${figures.rawOut.toFixed(2)} ms`)
