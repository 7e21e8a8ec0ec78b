// Time from the end of speech to its text in the card editor: a spoken WAV fed as the microphone,
// transcribed by the end-to-end tests' fake realtime service, with the service's own view of the
// same utterance (when the last voiced audio and then the commit reached it) as the reference.
import { execFileSync } from 'node:child_process'
import { mkdtempSync, rmSync } from 'node:fs'
import { createRequire } from 'node:module'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { pathToFileURL } from 'node:url'
import { launchChromium, REPO, startShell } from './support/browserShell.mjs'
import { median } from './support/median.mjs'

const RUNS = 3
const SPOKEN = '회의를 시작하겠습니다'
const VOICED = 300

const home = mkdtempSync(path.join(tmpdir(), 'orvane-bench-voice-'))
const esbuild = createRequire(path.join(REPO, 'web/package.json'))('esbuild')
const fakeModule = path.join(home, 'fakes.mjs')
esbuild.buildSync({ entryPoints: [path.join(REPO, 'fakes/index.ts')], bundle: true, platform: 'node', format: 'esm', outfile: fakeModule })
const { createTestCa, startFakeRealtimeServer } = await import(pathToFileURL(fakeModule).href)

const raw = path.join(home, 'raw.wav')
const wav = path.join(home, 'speech.wav')
execFileSync('espeak-ng', ['-v', 'ko', '-w', raw, SPOKEN])
execFileSync('sox', [raw, wav, 'pad', '0.4', '1.5'])

const ca = createTestCa()
const service = await startFakeRealtimeServer({ ca, transcripts: Array(RUNS).fill(SPOKEN) })
const shell = await startShell(home, { ORVANE_EXTRA_CA: ca.certPath, ORVANE_CONNECT_TO: service.connectTo, ORVANE_AUDIO_INPUT: wav })
const browser = await launchChromium()
const page = await browser.newPage()
await page.goto(shell.url)
await page.getByTestId('app-root').and(page.locator('[data-startup="done"]')).waitFor()

await page.getByRole('button', { name: '설정', exact: true }).click()
const speech = page.getByRole('region', { name: '음성' })
await speech.getByRole('checkbox', { name: '사용' }).uncheck()
await speech.getByLabel('OpenAI API Key').fill('sk-bench')
await speech.getByRole('button', { name: '저장' }).click()
await speech.getByText('저장됨').waitFor()
await page.getByRole('button', { name: '닫기' }).click()
await page.getByPlaceholder('새 폴더...').fill('bench')
await page.getByPlaceholder('새 폴더...').press('Enter')

const toText = []
const gateHold = []
const pagePart = []
for (let run = 0; run < RUNS; run++) {
  await page.getByTitle('새 메모 카드 추가').click()
  const editor = page.locator('.board-card-editor')
  await editor.locator('.cm-content').click()
  // Stamps the moment the transcript shows in the text, on the same wall clock as the service's log.
  const shown = page.evaluate(
    (text) =>
      new Promise((resolve) => {
        const content = document.querySelector('.board-card-editor .cm-content')
        const observer = new MutationObserver(() => {
          if (!content.textContent.includes(text)) return
          observer.disconnect()
          resolve(performance.timeOrigin + performance.now())
        })
        observer.observe(content, { childList: true, subtree: true, characterData: true })
      }),
    SPOKEN,
  )
  await editor.getByTitle('음성 입력 — 커서 위치에 받아쓰기').click()
  const shownAt = await shown
  await editor.getByTitle('음성 입력 중 — 클릭하면 일시정지').click()
  const connection = service.connections[run]
  const commit = connection.frames.findIndex((frame) => frame.type === 'input_audio_buffer.commit')
  const lastVoiced = connection.frames.slice(0, commit).findLast((frame) => (frame.level ?? 0) >= VOICED)
  toText.push(shownAt - lastVoiced.at)
  gateHold.push(connection.frames[commit].at - lastVoiced.at)
  pagePart.push(shownAt - service.answeredAt[run])
  await editor.getByTitle('닫기').click()
  await editor.waitFor({ state: 'detached' })
  const closeBy = Date.now() + 10_000
  while (!connection.closed) {
    if (Date.now() > closeBy) throw new Error('the stopped recording did not close within 10 s')
    await new Promise((resolve) => setTimeout(resolve, 50))
  }
}

await browser.close()
await shell.stop()
await service.close()
ca.dispose()
rmSync(home, { recursive: true, force: true })

console.log(
  `dictation_end_of_speech_to_text_median: ${median(toText).toFixed(0)} ms ` +
    `(the speech gate's silence hold before the commit: ${median(gateHold).toFixed(0)} ms; ` +
    `service answer to text in the editor: ${median(pagePart).toFixed(0)} ms)`,
)
