// The real executable in browser mode and the browser the benchmarks drive it with.
import { spawn } from 'node:child_process'
import { createRequire } from 'node:module'
import path from 'node:path'
import { fileURLToPath } from 'node:url'

export const REPO = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..')

/// Starts the shell with its folders below `home` and any further variables (`ORVANE_CONNECT_TO`...);
/// resolves once it printed its address.
export async function startShell(home, env = {}) {
  const child = spawn(path.join(REPO, 'build/orvane-note'), [], {
    env: { PATH: process.env.PATH, LANG: 'C.UTF-8', HOME: home, XDG_DATA_HOME: `${home}/data`, XDG_CONFIG_HOME: `${home}/config`,
      XDG_CACHE_HOME: `${home}/cache`, ORVANE_BROWSER: '1', ...env },
    stdio: ['ignore', 'pipe', 'ignore'],
  })
  const url = await new Promise((resolve, reject) => {
    let out = ''
    child.stdout.on('data', (chunk) => {
      out += chunk
      const match = /ORVANE_URL=(\S+)/.exec(out)
      if (match) resolve(match[1])
    })
    child.once('exit', (code) => reject(new Error(`shell exited with ${code}`)))
  })
  const stop = () => new Promise((resolve) => {
    if (child.exitCode !== null) return resolve()
    child.once('exit', resolve)
    child.kill('SIGTERM')
  })
  return { url, pid: child.pid, stop }
}

/// Debian's Chromium, headless, with the flags of the end-to-end tests.
export function launchChromium() {
  const { chromium } = createRequire(path.join(REPO, 'e2e/package.json'))('@playwright/test')
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  })
}

/// A new page of the browser on the shell's address, once the start-up chain is done.
export async function openStartedPage(browser, url) {
  const page = await browser.newPage()
  await page.goto(url)
  await page.getByTestId('app-root').waitFor()
  await page.waitForFunction(() => document.querySelector('[data-testid="app-root"]')?.getAttribute('data-startup') === 'done', null, { timeout: 60_000 })
  return page
}
