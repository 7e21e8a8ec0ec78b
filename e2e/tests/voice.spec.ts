import { execFileSync } from 'node:child_process'
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import type { Page } from '@playwright/test'
import { createTestCa, outboundEnv, startFakeRealtimeServer, type FakeRealtimeServer, type TestCa } from '../../fakes/index'
import { collectPageErrors, expect, test as base } from '../support/shell'
import { createFolder, openWorkspace, selectRows } from '../support/workspace'

const SPEECH_KEY = 'sk-e2e-speech'
const FIRST = '회의를 시작하겠습니다'
const SECOND = '안건은 두 가지입니다'

/// Spoken sentences, or tones where the gate's timing matters, each followed by silence, as one WAV.
function makeWav(folder: string, name: string, parts: { say?: string; tone?: number; silence: number }[]): string {
  const pieces = parts.map((part, index) => {
    const raw = path.join(folder, `${name}-${index}-raw.wav`)
    const padded = path.join(folder, `${name}-${index}.wav`)
    if (part.say) execFileSync('espeak-ng', ['-v', 'ko', '-w', raw, part.say])
    else execFileSync('sox', ['-n', '-r', '22050', '-c', '1', '-b', '16', raw, 'synth', String(part.tone), 'sine', '440', 'vol', '0.3'])
    execFileSync('sox', [raw, '-r', '22050', '-c', '1', '-b', '16', padded, 'pad', index === 0 ? '0.4' : '0', String(part.silence)])
    return padded
  })
  const out = path.join(folder, `${name}.wav`)
  execFileSync('sox', [...pieces, out])
  return out
}

interface Voice {
  ca: TestCa
  service: FakeRealtimeServer
  wavs: string
}

const test = base.extend<{ voice: Voice; audio: string }>({
  audio: ['speech', { option: true }],
  voice: async ({}, use) => {
    const ca = createTestCa()
    const service = await startFakeRealtimeServer({ ca, transcripts: [FIRST, SECOND] })
    const wavs = mkdtempSync(path.join(tmpdir(), 'orvane-voice-'))
    await use({ ca, service, wavs })
    await service.close()
    ca.dispose()
    rmSync(wavs, { recursive: true, force: true })
  },
  shellOptions: async ({ voice, audio }, use) => {
    const wav =
      audio === 'speech'
        ? makeWav(voice.wavs, 'speech', [{ say: FIRST, silence: 1.2 }, { say: SECOND, silence: 1.5 }])
        : makeWav(voice.wavs, 'tones', [{ tone: 1.5, silence: 1 }, { tone: 4, silence: 1 }])
    await use({ env: { ...outboundEnv(voice.ca, [voice.service]), ORVANE_AUDIO_INPUT: wav } })
  },
})

/// Stores an own speech key the way a new user does, in the speech group of the AI settings.
async function setSpeechKey(page: Page) {
  await page.getByRole('button', { name: '설정', exact: true }).click()
  const speech = page.getByRole('region', { name: '음성' })
  await speech.getByRole('checkbox', { name: '사용' }).uncheck()
  await speech.getByLabel('OpenAI API Key').fill(`  ${SPEECH_KEY} `)
  await speech.getByRole('button', { name: '저장' }).click()
  await expect(speech.getByText('저장됨')).toBeVisible()
  await expect(speech.getByLabel('OpenAI API Key')).toHaveAttribute('placeholder', 'sk-e2***')
  await page.getByRole('button', { name: '닫기' }).click()
}

const editor = (page: Page) => page.locator('.board-card-editor')

test('dictation fills the memo at the cursor as the user speaks', async ({ page, shell, voice }) => {
  const errors = collectPageErrors(page)
  await openWorkspace(page, shell.url)
  await setSpeechKey(page)
  await createFolder(page, '회의록')
  await page.getByTitle('새 메모 카드 추가').click()
  await editor(page).locator('.task-detail-title').fill('주간 회의')
  await editor(page).locator('.cm-content').click()
  await page.keyboard.type('메모:')

  await editor(page).getByTitle('음성 입력 — 커서 위치에 받아쓰기').click()
  const voiceButton = editor(page).getByTitle('음성 입력 중 — 클릭하면 일시정지')
  await expect(voiceButton).toBeVisible()
  await expect(editor(page).locator('.cm-voice-ghost')).toBeVisible()
  // The ghost sits after the cursor, inside the text's element, until listening stops.
  await expect(editor(page).locator('.cm-content')).toContainText(`메모: ${FIRST} ${SECOND}`, { timeout: 20_000 })
  await voiceButton.click()
  await expect(editor(page).locator('.cm-voice-ghost')).toHaveCount(0)
  await expect(editor(page).locator('.cm-content')).toHaveText(`메모: ${FIRST} ${SECOND}`)

  await editor(page).getByTitle('닫기').click()
  await expect.poll(async () => (await selectRows<{ content: string }>(shell, 'SELECT content FROM project_items'))[0]?.content).toBe(`메모: ${FIRST} ${SECOND}`)
  const [connection] = voice.service.connections
  expect(connection).toMatchObject({ authorization: `Bearer ${SPEECH_KEY}`, model: 'gpt-transcribe' })
  await expect.poll(() => connection.closed).toBe(true)
  expect(errors).toEqual([])
})

test('a voice memo from the board becomes a card', async ({ page, shell }) => {
  const errors = collectPageErrors(page)
  await openWorkspace(page, shell.url)
  await setSpeechKey(page)
  await createFolder(page, '아이디어')
  await page.getByTitle(/^음성 메모 — /).click()
  const dialog = page.getByRole('dialog', { name: '음성 메모' })
  await expect(dialog.locator('.voice-memo-status')).toHaveText('듣는 중')
  await expect(dialog.locator('.voice-memo-final')).toHaveText(`${FIRST} ${SECOND}`, { timeout: 20_000 })
  await dialog.getByRole('button', { name: '완료' }).click()
  await expect(dialog).toHaveCount(0)
  await expect(page.locator('.board-card', { hasText: SECOND })).toBeVisible()
  await expect.poll(async () => await selectRows<{ kind: string; content: string }>(shell, 'SELECT kind, content FROM project_items'))
    .toEqual([{ kind: 'memo', content: `${FIRST} ${SECOND}` }])
  expect(errors).toEqual([])
})

test.describe('with tones whose timing the speech gate sees', () => {
  test.use({ audio: 'tones' })

  test('a quick pause and resume keeps listening while the paused recording winds down', async ({ page, shell, voice }) => {
    await openWorkspace(page, shell.url)
    await setSpeechKey(page)
    await createFolder(page, '녹음')
    await page.getByTitle(/^음성 메모 — /).click()
    const dialog = page.getByRole('dialog', { name: '음성 메모' })
    await expect(dialog.locator('.voice-memo-final')).toHaveText(FIRST, { timeout: 20_000 })
    // Pause while the second tone is being sent, so the first recording still commits and lingers.
    const first = voice.service.connections[0]
    await expect.poll(() => {
      const commit = first.frames.findIndex((frame) => frame.type === 'input_audio_buffer.commit')
      return commit >= 0 && first.frames.slice(commit).some((frame) => (frame.level ?? 0) >= 300)
    }, { message: 'the second tone to reach the service' }).toBe(true)
    await dialog.getByRole('button', { name: '일시정지' }).click()
    await dialog.getByRole('button', { name: '재개' }).click()
    await expect(dialog.locator('.voice-memo-status')).toHaveText('듣는 중')

    // The paused recording's rest arrives, then it closes; the new one goes on and brings its own.
    await expect(dialog.locator('.voice-memo-final')).toHaveText(`${FIRST} ${SECOND}`, { timeout: 10_000 })
    await expect.poll(() => first.closed, { message: 'the paused recording to close' }).toBe(true)
    await expect(dialog.locator('.voice-memo-final')).toHaveText(`${FIRST} ${SECOND} 문장 3`, { timeout: 15_000 })
    await expect(dialog.locator('.voice-memo-status')).toHaveText('듣는 중')
    await expect(dialog.locator('.voice-memo-error')).toHaveCount(0)
    expect(voice.service.connections).toHaveLength(2)
    await dialog.getByRole('button', { name: '완료' }).click()
    await expect.poll(async () => (await selectRows<{ content: string }>(shell, 'SELECT content FROM project_items'))[0]?.content)
      .toBe(`${FIRST} ${SECOND} 문장 3`)
  })
})
