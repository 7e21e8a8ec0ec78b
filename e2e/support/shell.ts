// Starts the real executable in browser mode with its own temporary folders, for one test.
import { spawn, type ChildProcess } from 'node:child_process'
import { mkdtempSync, rmSync } from 'node:fs'
import { createServer, type AddressInfo } from 'node:net'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { test as base, expect, type Page } from '@playwright/test'
import { withQuietServices } from './quietServices'

const REPO = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..')
export const EXECUTABLE = path.join(REPO, 'build/orvane-note')

export interface ShellOptions {
  env?: Record<string, string>
  /** Another build of the program to run (a test release); the built one by default. */
  executable?: string
}

export interface RunningShell {
  /** Address with the token fragment, as the shell printed it. */
  url: string
  /** Origin without the fragment, e.g. http://127.0.0.1:4567 */
  origin: string
  token: string
  home: string
  dataDir: string
  configDir: string
  stderr: () => string
  /** The address the nth start of this process printed (1 is `url`); a restart re-executes in place. */
  printedUrl: (nth: number) => Promise<string>
  /** POSTs a command the way the bridge does. */
  invoke: (cmd: string, payload?: unknown) => Promise<{ status: number; body: unknown }>
  stop: () => Promise<void>
  /** Ends the process with SIGKILL, as a crash or a power cut would, and waits until it is gone. */
  kill: () => Promise<void>
}

/** Starts one shell; `home` lets a second run reuse the folders of the first. */
export async function startShell(options: ShellOptions = {}, home?: string): Promise<RunningShell> {
  const folder = home ?? mkdtempSync(path.join(tmpdir(), 'orvane-e2e-'))
  const env: Record<string, string> = {
    PATH: process.env.PATH ?? '/usr/bin:/bin',
    LANG: 'C.UTF-8',
    HOME: folder,
    XDG_DATA_HOME: path.join(folder, 'data'),
    XDG_CONFIG_HOME: path.join(folder, 'config'),
    XDG_CACHE_HOME: path.join(folder, 'cache'),
    ORVANE_BROWSER: '1',
    ...(await withQuietServices(options.env ?? {}, folder)),
  }
  const child: ChildProcess = spawn(options.executable ?? EXECUTABLE, [], { env, stdio: ['ignore', 'pipe', 'pipe'] })
  let stderr = ''
  child.stderr!.on('data', (chunk) => (stderr += chunk.toString()))
  const printed: string[] = []
  const waiting = new Map<number, () => void>()
  let stdout = ''
  child.stdout!.on('data', (chunk) => {
    stdout += chunk.toString()
    for (const match of stdout.matchAll(/ORVANE_URL=(\S+)\n/g)) printed.push(match[1])
    stdout = stdout.replace(/[^]*ORVANE_URL=\S+\n/, '')
    for (const [nth, wake] of waiting) if (printed.length >= nth) wake()
  })
  const printedUrl = (nth: number) =>
    new Promise<string>((resolve, reject) => {
      if (printed.length >= nth) return resolve(printed[nth - 1])
      const timer = setTimeout(() => finish(new Error(`start ${nth} printed no address; stderr: ${stderr}`)), 30_000)
      const onExit = (code: number | null) => finish(new Error(`shell exited with ${code}; stderr: ${stderr}`))
      const finish = (error?: Error) => {
        clearTimeout(timer)
        waiting.delete(nth)
        child.off('exit', onExit)
        if (error) reject(error)
        else resolve(printed[nth - 1])
      }
      waiting.set(nth, () => finish())
      child.once('exit', onExit)
    })
  const endWith = (signal: NodeJS.Signals) =>
    new Promise<void>((resolve) => {
      if (child.exitCode !== null || child.signalCode !== null) return resolve()
      child.once('exit', () => resolve())
      child.kill(signal)
    })
  const url = await printedUrl(1)
  const origin = new URL(url).origin
  const token = new URL(url).hash.replace(/^#token=/, '')
  const appFolder = 'com.lumora.orvanenote'
  return {
    url,
    origin,
    token,
    home: folder,
    dataDir: path.join(env.XDG_DATA_HOME, appFolder),
    configDir: path.join(env.XDG_CONFIG_HOME, appFolder),
    stderr: () => stderr,
    printedUrl,
    invoke: async (cmd, payload) => {
      const response = await fetch(`${origin}/__ipc/${encodeURIComponent(cmd)}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Orvane-Token': token },
        body: JSON.stringify(payload ?? {}),
      })
      const text = await response.text()
      return { status: response.status, body: text ? JSON.parse(text) : null }
    },
    stop: () => endWith('SIGTERM'),
    kill: () => endWith('SIGKILL'),
  }
}

/** A port of 127.0.0.1 that was free a moment ago, for ORVANE_PORT. */
export async function freePort(): Promise<number> {
  const server = createServer()
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve))
  const { port } = server.address() as AddressInfo
  await new Promise((resolve) => server.close(resolve))
  return port
}

/** Collects console errors and uncaught page errors, for tests that expect none. */
export function collectPageErrors(page: Page): string[] {
  const errors: string[] = []
  page.on('console', (message) => {
    if (message.type() !== 'error') return
    // A command's failure answers 400, which the browser logs as a failed load; the page gets it as a rejected call
    // (a request cancelled as its view closes, say), and one it leaves unhandled still shows as a page error.
    if (message.text().startsWith('Failed to load resource') && new URL(message.location().url || 'about:blank').pathname.startsWith('/__ipc/')) return
    errors.push(message.text())
  })
  page.on('pageerror', (error) => errors.push(error.message))
  return errors
}

/** A test with a running shell (`shell`) whose folders are removed afterwards. */
export const test = base.extend<{ shellOptions: ShellOptions; shell: RunningShell }>({
  shellOptions: [{}, { option: true }],
  shell: async ({ shellOptions }, use) => {
    const shell = await startShell(shellOptions)
    await use(shell)
    await shell.stop()
    rmSync(shell.home, { recursive: true, force: true })
  },
})

export { expect }
