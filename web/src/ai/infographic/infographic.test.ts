import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { startFakeLlmServer, TINY_PNG_BASE64, type FakeLlmServer } from '@fakes/fakeLlmServer'
import { processImage } from '../../data/attachments/imageProcessing'
import { updateAppSettings } from '../../data/settings/settingsStore'
import { useTestKit } from '../../data/testing/testKit'
import { installFakeHttp } from '../../host/testing/fakeHttp'
import { runInfographicConversion, type ConversionRequest } from './infographicConversion'
import { generateNoteInfographic, ORIENTATION_HINT } from './infographicImage'
import { missingOpenAiKeyMessage } from '../openAiKey'
import { DEFAULT_IMAGE_INSTRUCTIONS } from './infographicInstructions'

// Decoding needs the web view; the end-to-end tests run the real one.
vi.mock('../../data/attachments/imageProcessing', async (original) => ({ ...(await original<object>()), processImage: vi.fn() }))

const kit = useTestKit()
let fake: FakeLlmServer
beforeEach(async () => {
  fake = await startFakeLlmServer()
  installFakeHttp(kit.bridge, { 'https://api.openai.com': fake.server.origin })
  await updateAppSettings({ task_openai_api_key: 'sk-image' })
  vi.mocked(processImage).mockImplementation(async (blob) => ({ displayBlob: blob, originalBlob: null, width: 2, height: 2, displayWidth: 2, displayHeight: 2 }))
})
afterEach(async () => {
  vi.clearAllMocks()
  await fake.close()
})

describe('generateNoteInfographic', () => {
  it.each([
    ['portrait', '1024x1536', ORIENTATION_HINT.portrait],
    ['landscape', '1536x1024', ORIENTATION_HINT.landscape],
    ['auto', 'auto', null],
  ] as const)('%s sends size %s and its layout hint', async (orientation, size, hint) => {
    const image = await generateNoteInfographic('주간 회의', '결정 사항', orientation, '지침')
    expect(image.blob.type).toBe('image/png')
    expect(image.base64).toBe(TINY_PNG_BASE64)
    const [request] = fake.images
    expect(request.headers.authorization).toBe('Bearer sk-image')
    expect(request.body).toMatchObject({ model: 'gpt-image-2', quality: 'high', size })
    const lines = ['지침', ...(hint ? [hint] : []), '--- 메모 원문 시작 ---', '제목: 주간 회의', '본문:', '결정 사항', '--- 메모 원문 끝 ---']
    expect(request.body.prompt).toBe(lines.join('\n'))
  })

  it('leaves out the title line of an untitled note and uses the default instructions', async () => {
    await generateNoteInfographic('', '본문만')
    expect(fake.images[0].body.prompt).toBe(`${DEFAULT_IMAGE_INSTRUCTIONS}\n--- 메모 원문 시작 ---\n본문:\n본문만\n--- 메모 원문 끝 ---`)
  })

  it.each([
    ['an error status', () => (fake.fault = 'server-error'), '인포그래픽 변환 API error 500'],
    ['an answer without an image', () => (fake.imageBase64 = null), '인포그래픽 변환 응답에 이미지가 없습니다'],
    ['no key', () => updateAppSettings({ task_openai_api_key: '' }), missingOpenAiKeyMessage()],
  ])('throws for %s', async (_name, arrange, message) => {
    await arrange()
    await expect(generateNoteInfographic('t', 'b')).rejects.toThrow(message)
  })
})

describe('runInfographicConversion', () => {
  const request = (overrides: Partial<ConversionRequest> = {}): ConversionRequest & { log: string[] } => {
    const log: string[] = []
    return {
      log,
      sourceId: 7,
      title: '  ',
      content: '본문',
      orientation: 'auto',
      instructions: '지침',
      displayWidth: 360,
      isCurrent: () => true,
      onGenerated: () => void log.push('generated'),
      createMemo: async (source, title, markdown) => {
        log.push(`memo ${source} ${title} ${markdown.startsWith('![인포그래픽.png](/attachments/')}`)
        return { id: 8 }
      },
      linkMemo: async (source, memo) => {
        log.push(`link ${source}>${memo}`)
        return true
      },
      ...overrides,
    }
  }

  it('attaches the image to a new memo titled "인포그래픽" and links it to the note', async () => {
    const run = request()
    const outcome = await runInfographicConversion(run)
    expect(outcome).toMatchObject({ saveStatus: 'saved', error: null })
    expect(outcome?.result?.base64).toBe(TINY_PNG_BASE64)
    expect(run.log).toEqual(['generated', 'memo 7 인포그래픽 true', 'link 7>8'])
    expect(kit.sql.database().prepare('SELECT original_name FROM attachments').all()).toEqual([{ original_name: '인포그래픽.png' }])
  })

  it('drops an image that arrives after the dialog was closed', async () => {
    let current = true
    const release = fake.gate.hold()
    const run = request({ isCurrent: () => current })
    const running = runInfographicConversion(run)
    await vi.waitFor(() => expect(fake.images).toHaveLength(1))
    current = false
    release()
    expect(await running).toBeNull()
    expect(run.log).toEqual([])
  })

  it.each<[string, Partial<ConversionRequest>, () => unknown, string | null, string, string]>([
    ['a failed generation, before anything is stored', {}, () => (fake.fault = 'server-error'), null, 'idle', '인포그래픽 변환 실패: 인포그래픽 변환 API error 500'],
    ['no memo', { createMemo: async () => null }, () => undefined, TINY_PNG_BASE64, 'failed', '인포그래픽 메모 생성 실패 새 메모를 만들지 못했습니다.'],
    ['a failed link', { linkMemo: async () => false }, () => undefined, TINY_PNG_BASE64, 'failed', '메모는 생성되었지만 원본 연결에 실패했습니다. 연결을 저장하지 못했습니다.'],
    ['a failed attachment', {}, () => vi.mocked(processImage).mockRejectedValue(new Error('디스크 가득 참')), TINY_PNG_BASE64, 'failed', '인포그래픽 이미지 첨부 실패 디스크 가득 참'],
  ])('names the stage of %s', async (_name, overrides, arrange, base64, saveStatus, error) => {
    arrange()
    const outcome = await runInfographicConversion(request(overrides))
    expect({ base64: outcome?.result?.base64 ?? null, saveStatus: outcome?.saveStatus, error: outcome?.error }).toEqual({ base64, saveStatus, error })
  })
})
