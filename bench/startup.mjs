// Time from process start to the page's first script, in browser mode, and the shell's peak memory.
import { spawn } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { createRequire } from 'node:module'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { median } from './support/median.mjs'

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..')
const require = createRequire(path.join(repo, 'e2e/package.json'))
const { chromium } = require('@playwright/test')

const RUNS = 5
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
})
const startups = []
let peakKib = 0
for (let run = 0; run < RUNS; run++) {
  const home = mkdtempSync(path.join(tmpdir(), 'orvane-bench-'))
  const started = Date.now()
  const child = spawn(path.join(repo, 'build/orvane-note'), [], {
    env: { PATH: process.env.PATH, HOME: home, XDG_DATA_HOME: `${home}/data`, XDG_CONFIG_HOME: `${home}/config`, ORVANE_BROWSER: '1' },
    stdio: ['ignore', 'pipe', 'ignore'],
  })
  const url = await new Promise((resolve) => {
    let out = ''
    child.stdout.on('data', (chunk) => {
      out += chunk
      const match = /ORVANE_URL=(\S+)/.exec(out)
      if (match) resolve(match[1])
    })
  })
  const page = await browser.newPage()
  await page.goto(url)
  const firstScriptAt = await page.evaluate(() => {
    const bridge = performance.getEntriesByType('resource').find((entry) => entry.name.endsWith('/__ipc/bridge.js'))
    return performance.timeOrigin + (bridge ? bridge.responseEnd : 0)
  })
  startups.push(firstScriptAt - started)
  const status = readFileSync(`/proc/${child.pid}/status`, 'utf8')
  peakKib = Math.max(peakKib, Number(/VmHWM:\s+(\d+)/.exec(status)[1]))
  await page.close()
  child.kill('SIGTERM')
  await new Promise((resolve) => child.once('exit', resolve))
  rmSync(home, { recursive: true, force: true })
}
await browser.close()
console.log(`startup_to_first_script_median: ${median(startups).toFixed(1)} ms`)
console.log(`shell_peak_rss: ${(peakKib / 1024).toFixed(1)} MiB`)
