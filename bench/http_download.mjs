// Throughput of a 50 MiB streamed download through appFetch in browser mode, beside curl fetching the
// same file in the same run, and the latency of a small request. The same download driven straight
// over the bridge's HTTP, without a browser, tells the shell's part from the browser's.
import { execFile, spawn } from 'node:child_process'
import { mkdtempSync, rmSync } from 'node:fs'
import { Agent, createServer, request as httpRequest } from 'node:http'
import { createRequire } from 'node:module'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { promisify } from 'node:util'
import { appFetchScript } from '../e2e/support/appFetchScript.mjs'
import { median } from './support/median.mjs'

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..')
const { chromium } = createRequire(path.join(repo, 'e2e/package.json'))('@playwright/test')

const SIZE = 50 * 1024 * 1024
const RUNS = 3
const SMALL_REQUESTS = 50

const file = Buffer.alloc(SIZE, 'orvane ')
const server = createServer((request, response) => {
  const body = request.url === '/file' ? file : Buffer.from('pong')
  response.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': body.length })
  response.end(body)
})
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve))
const base = `http://127.0.0.1:${server.address().port}`

const home = mkdtempSync(path.join(tmpdir(), 'orvane-bench-'))
const shell = spawn(path.join(repo, 'build/orvane-note'), [], {
  env: { PATH: process.env.PATH, HOME: home, XDG_DATA_HOME: `${home}/data`, XDG_CONFIG_HOME: `${home}/config`, ORVANE_BROWSER: '1' },
  stdio: ['ignore', 'pipe', 'ignore'],
})
const url = await new Promise((resolve) => {
  let out = ''
  shell.stdout.on('data', (chunk) => {
    out += chunk
    const match = /ORVANE_URL=(\S+)/.exec(out)
    if (match) resolve(match[1])
  })
})

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
})
const page = await browser.newPage()
await page.goto(url)
await page.evaluate(appFetchScript())

const mibPerSecond = (seconds) => SIZE / (1024 * 1024) / seconds

const pluginSeconds = []
const curlSeconds = []
for (let run = 0; run < RUNS; run++) {
  const { bytes, seconds } = await page.evaluate(async (address) => {
    const started = performance.now()
    const response = await window.appFetch(address, { connectTimeout: 5000 })
    const reader = response.body.getReader()
    let bytes = 0
    for (let chunk = await reader.read(); !chunk.done; chunk = await reader.read()) bytes += chunk.value.length
    return { bytes, seconds: (performance.now() - started) / 1000 }
  }, `${base}/file`)
  if (bytes !== SIZE) throw new Error(`appFetch read ${bytes} bytes of ${SIZE}`)
  pluginSeconds.push(seconds)
  // Asynchronous, as the file server shares this process.
  const { stdout } = await promisify(execFile)('curl', ['-s', '-o', '/dev/null', '-w', '%{time_total}', `${base}/file`])
  curlSeconds.push(Number(stdout))
}

// The page's bridge call, made from here on one kept-alive connection.
const shellAddress = new URL(url)
const token = shellAddress.hash.replace(/^#token=/, '')
const agent = new Agent({ keepAlive: true, maxSockets: 1 })
function invoke(command, payload) {
  return new Promise((resolve, reject) => {
    const body = JSON.stringify(payload)
    const call = httpRequest({
      host: shellAddress.hostname, port: shellAddress.port, path: `/__ipc/${encodeURIComponent(command)}`, method: 'POST', agent,
      headers: { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(body), 'X-Orvane-Token': token },
    }, (response) => {
      const chunks = []
      response.on('data', (chunk) => chunks.push(chunk))
      response.on('end', () => {
        const bytes = Buffer.concat(chunks)
        if (response.statusCode !== 200) return reject(new Error(bytes.toString()))
        resolve(response.headers['content-type'].startsWith('application/octet-stream') ? bytes : JSON.parse(bytes.toString()))
      })
    })
    call.on('error', reject)
    call.end(body)
  })
}
const bridgeSeconds = []
for (let run = 0; run < RUNS; run++) {
  const started = performance.now()
  const rid = await invoke('plugin:http|fetch', { clientConfig: { method: 'GET', url: `${base}/file`, headers: [], data: null } })
  const head = await invoke('plugin:http|fetch_send', { rid })
  let bytes = 0
  for (let chunk = await invoke('plugin:http|fetch_read_body', { rid: head.rid }); chunk.at(-1) !== 1; chunk = await invoke('plugin:http|fetch_read_body', { rid: head.rid }))
    bytes += chunk.length - 1
  if (bytes !== SIZE) throw new Error(`the bridge read ${bytes} bytes of ${SIZE}`)
  bridgeSeconds.push((performance.now() - started) / 1000)
}
agent.destroy()

const latencies = await page.evaluate(async ([address, count]) => {
  const times = []
  for (let i = 0; i < count; i++) {
    const started = performance.now()
    await (await window.appFetch(address, { connectTimeout: 5000 })).text()
    times.push(performance.now() - started)
  }
  return times
}, [`${base}/ping`, SMALL_REQUESTS])

await browser.close()
shell.kill('SIGTERM')
await new Promise((resolve) => shell.once('exit', resolve))
server.close()
rmSync(home, { recursive: true, force: true })

console.log(`http_download_50mib_appfetch: ${mibPerSecond(median(pluginSeconds)).toFixed(1)} MiB/s`)
console.log(`http_download_50mib_bridge_without_browser: ${mibPerSecond(median(bridgeSeconds)).toFixed(1)} MiB/s`)
console.log(`http_download_50mib_curl: ${mibPerSecond(median(curlSeconds)).toFixed(1)} MiB/s`)
console.log(`http_small_request_latency_median: ${median(latencies).toFixed(2)} ms`)
