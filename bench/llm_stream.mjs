// Client cost per streamed event: a 10,000-event chat answer read by the LLM client through appFetch
// in browser mode, beside the same stream read raw through appFetch and by curl, in the same run.
import { execFile } from 'node:child_process'
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { pathToFileURL } from 'node:url'
import { promisify } from 'node:util'
import { pageModuleScript } from '../e2e/support/appFetchScript.mjs'
import { launchChromium, REPO, startShell } from './support/browserShell.mjs'
import { median } from './support/median.mjs'

const EVENTS = 10_000
const RUNS = 3

// The end-to-end tests' fake LLM service, compiled for Node.
const home = mkdtempSync(path.join(tmpdir(), 'orvane-bench-llm-'))
const esbuild = createRequire(path.join(REPO, 'web/package.json'))('esbuild')
const fakeModule = path.join(home, 'fakeLlmServer.mjs')
esbuild.buildSync({ entryPoints: [path.join(REPO, 'fakes/fakeLlmServer.ts')], bundle: true, platform: 'node', format: 'esm', outfile: fakeModule })
const { startFakeLlmServer } = await import(pathToFileURL(fakeModule).href)
const fake = await startFakeLlmServer()
fake.script({ stream: true }, { content: 'x'.repeat(EVENTS), chunkSize: 1 })

const shell = await startShell(home)
const browser = await launchChromium()
const page = await browser.newPage()
await page.goto(shell.url)
await page.evaluate(
  pageModuleScript(
    "import { streamChat } from './src/ai/llmClient'; import { appFetch } from './src/host/appFetch';" +
      "import { updateAppSettings } from './src/data/settings/settingsStore';" +
      'Object.assign(window as any, { streamChat, appFetch, updateAppSettings })',
  ),
)
await page.evaluate((address) => window.updateAppSettings({ ai_util_api_url: address, ai_util_model: 'fake/small' }), fake.address)

const request = JSON.stringify({ model: 'fake/small', stream: true, messages: [{ role: 'user', content: 'go' }] })
const chatUrl = `${fake.address}/chat/completions`
const bodyFile = path.join(home, 'request.json')
writeFileSync(bodyFile, request)

const perEvent = (ms) => (ms * 1000) / EVENTS
const clientUs = []
const rawUs = []
const curlUs = []
for (let run = 0; run < RUNS; run++) {
  const client = await page.evaluate(async () => {
    let text = ''
    const started = performance.now()
    await window.streamChat([{ role: 'user', content: 'go' }], { onChunk: (chunk) => (text += chunk) })
    return { ms: performance.now() - started, length: text.length }
  })
  if (client.length !== EVENTS) throw new Error(`the client showed ${client.length} characters of ${EVENTS}`)
  clientUs.push(perEvent(client.ms))

  const raw = await page.evaluate(async ([url, body]) => {
    const started = performance.now()
    const response = await window.appFetch(url, { method: 'POST', body, headers: { 'Content-Type': 'application/json' }, connectTimeout: 5000 })
    const reader = response.body.getReader()
    let bytes = 0
    for (let chunk = await reader.read(); !chunk.done; chunk = await reader.read()) bytes += chunk.value.length
    return { ms: performance.now() - started, bytes }
  }, [chatUrl, request])
  if (raw.bytes === 0) throw new Error('the raw read got nothing')
  rawUs.push(perEvent(raw.ms))

  // Asynchronous, as the fake server shares this process.
  const { stdout } = await promisify(execFile)('curl', ['-s', '-N', '-o', '/dev/null', '-w', '%{time_total}', '-H', 'Content-Type: application/json', '--data-binary', `@${bodyFile}`, chatUrl])
  curlUs.push(perEvent(Number(stdout) * 1000))
}

await browser.close()
await shell.stop()
await fake.close()
rmSync(home, { recursive: true, force: true })

console.log(`llm_stream_client_per_event: ${median(clientUs).toFixed(2)} us (raw appFetch read: ${median(rawUs).toFixed(2)} us, curl: ${median(curlUs).toFixed(2)} us)`)
