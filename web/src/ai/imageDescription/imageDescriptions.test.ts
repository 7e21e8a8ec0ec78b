import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { startFakeServer, type FakeServer } from '@fakes/fakeServer'
import { startFakeLlmServer, type FakeLlmServer } from '@fakes/fakeLlmServer'
import { descriptionCache } from '../../data/attachments/descriptionCache'
import { imageAnalysisSearchText, isStructuredImageAnalysis, parseImageAnalysis } from '../../data/attachments/imageAnalysis'
import { getDb } from '../../data/db'
import { updateAppSettings } from '../../data/settings/settingsStore'
import { useTestKit } from '../../data/testing/testKit'
import { installFakeHttp } from '../../host/testing/fakeHttp'
import { expandImageDescriptions, generateDescription, getCachedDescriptionsText, getOrCreateAttachmentDescription } from './attachmentDescriptions'
import { DESCRIBE_IMAGE_SYSTEM, describeImage } from './describeImage'

const kit = useTestKit()
let fake: FakeLlmServer
let images: FakeServer
const PNG = new Blob([new Uint8Array([0x89, 0x50, 0x4e, 0x47])], { type: 'image/png' })
const ID = 'cccccccccccccccc'
const ADDRESS = `/attachments/2026-03/${ID}.png`
const RECEIPT = '{"이미지설명":"카페 영수증 사진이다.","이미지텍스트":"아메리카노 4,500원"}'

// Node has no FileReader; this one reads a blob the way the web view's does.
class NodeFileReader {
  result: string | null = null
  error: Error | null = null
  onload: (() => void) | null = null
  onerror: (() => void) | null = null
  readAsDataURL(blob: Blob) {
    void blob.arrayBuffer().then((bytes) => {
      this.result = `data:${blob.type};base64,${Buffer.from(bytes).toString('base64')}`
      this.onload?.()
    })
  }
}

beforeEach(async () => {
  vi.stubGlobal('FileReader', NodeFileReader)
  descriptionCache.clear()
  images = await startFakeServer()
  images.on('GET', '/receipt.png', { status: 200, headers: { 'Content-Type': 'image/png' }, body: Buffer.from([0x89, 0x50, 0x4e, 0x47]) })
  images.on('GET', '/drawing.svg', { status: 200, headers: { 'Content-Type': 'image/svg+xml' }, body: '<svg/>' })
  fake = await startFakeLlmServer()
  installFakeHttp(kit.bridge)
  await updateAppSettings({ ai_util_api_url: fake.address, ai_util_api_key: 'sk-test', ai_util_model: 'fake/small' })
  kit.sql.database().exec(`INSERT INTO attachments (id, item_id, original_name, mime, size_bytes, display_path) VALUES
    ('${ID}', NULL, 'receipt.png', 'image/png', 4, 'attachments/2026-03/${ID}.png')`)
})
afterEach(async () => {
  vi.unstubAllGlobals()
  await Promise.all([fake.close(), images.close()])
})

const storedDescription = async () =>
  (await (await getDb()).select<{ description: string | null }>('SELECT description FROM attachments WHERE id = ?', [ID]))[0].description

describe('parseImageAnalysis', () => {
  it.each([
    ['', { description: '', text: '' }],
    ['화면 캡처입니다.', { description: '화면 캡처입니다.', text: '' }],
    ['```json\n{"description":"표","text":"합계 3"}\n```', { description: '표', text: '합계 3' }],
    ['분석 결과: {"caption":"고양이","ocr":null} 끝', { description: '고양이', text: '' }],
    ['{"other":"값"}', { description: '{"other":"값"}', text: '' }],
    ['[1, 2]', { description: '[1, 2]', text: '' }],
  ])('reads %j', (stored, analysis) => {
    expect(parseImageAnalysis(stored)).toEqual(analysis)
  })

  it.each([
    [RECEIPT, true, '카페 영수증 사진이다.\n아메리카노 4,500원'],
    ['{"이미지설명":" ","이미지텍스트":"글자"}', true, '글자'],
    ['옛 설명', false, '옛 설명'],
  ])('%j is structured: %s, search text %j', (stored, structured, search) => {
    expect([isStructuredImageAnalysis(stored), imageAnalysisSearchText(stored)]).toEqual([structured, search])
  })
})

describe('describeImage', () => {
  it('sends the image and accepts a fenced answer with English keys, stored under the Korean ones', async () => {
    fake.script({ systemPrefix: DESCRIBE_IMAGE_SYSTEM.slice(0, 10) }, { content: '```json\n{"description":"영수증","text":"합계 4,500원"}\n```' })
    await generateDescription(ID, PNG, ADDRESS)
    expect(await storedDescription()).toBe('{"이미지설명":"영수증","이미지텍스트":"합계 4,500원"}')
    expect(kit.vault.readText(`attachments/2026-03/${ID}.json`)).toContain('합계 4,500원')
    const request = fake.chats[0].body
    expect(request).toMatchObject({ max_tokens: 1500, temperature: 0.1 })
    expect(request.messages[1].content[0]).toEqual({ type: 'image_url', image_url: { url: expect.stringMatching(/^data:image\/png;base64,/) } })
    expect(request.messages[1].content[1]).toEqual({ type: 'text', text: '이 이미지를 분석해 JSON으로 응답해라.' })
  })

  it('asks once more with the stricter prompt after plain sentences, then gives up', async () => {
    fake.script({ systemPrefix: DESCRIBE_IMAGE_SYSTEM.slice(0, 10) }, { content: '이 사진은 영수증입니다.' })
    await expect(describeImage('data:image/png;base64,AAAA')).rejects.toThrow('설명을 생성하지 못했습니다')
    expect(fake.chats.map((chat) => chat.body.messages[0].content)).toEqual([DESCRIBE_IMAGE_SYSTEM, `${DESCRIBE_IMAGE_SYSTEM}\n설명이나 다른 말 없이 JSON 객체 하나만 출력하라.`])
  })

  it('never stores an analysis whose parts are both empty', async () => {
    fake.script({ systemPrefix: DESCRIBE_IMAGE_SYSTEM.slice(0, 10) }, { content: '{"이미지설명":"","이미지텍스트":""}' })
    await generateDescription(ID, PNG, ADDRESS)
    expect(await storedDescription()).toBeNull()
    expect(fake.chats).toHaveLength(2)
  })
})

describe('getOrCreateAttachmentDescription', () => {
  const served = () => images.origin + '/receipt.png'

  it('shows a structured stored description without a request, and analyses an older plain one again', async () => {
    kit.sql.database().prepare('UPDATE attachments SET description = ? WHERE id = ?').run(RECEIPT, ID)
    expect(await getOrCreateAttachmentDescription(ADDRESS, served())).toBe(RECEIPT)
    expect(fake.chats).toEqual([])

    descriptionCache.clear()
    kit.sql.database().prepare('UPDATE attachments SET description = ? WHERE id = ?').run('옛 설명', ID)
    fake.script({ systemPrefix: DESCRIBE_IMAGE_SYSTEM.slice(0, 10) }, { content: RECEIPT })
    expect(await getOrCreateAttachmentDescription(ADDRESS, served())).toBe(RECEIPT)
    expect(fake.chats).toHaveLength(1)
    expect(await storedDescription()).toBe(RECEIPT)
  })

  it.each([
    ['an address that does not load', '/missing.png', ADDRESS, '이미지를 읽을 수 없습니다'],
    ['an SVG image', '/drawing.svg', '/attachments/2026-03/dddddddddddddddd.svg', 'SVG는 설명 생성을 지원하지 않습니다'],
  ])('refuses %s', async (_name, path, address, message) => {
    await expect(getOrCreateAttachmentDescription(address, images.origin + path, { force: true })).rejects.toThrow(message)
  })
})

describe('expandImageDescriptions', () => {
  it('puts the stored descriptions in place of image links, and a space where there is none', async () => {
    kit.sql.database().prepare('UPDATE attachments SET description = ? WHERE id = ?').run(RECEIPT, ID)
    const text = `점심 ![영수증](${ADDRESS}) 그리고 ![x](/attachments/2026-03/eeeeeeeeeeeeeeee.png)`
    expect(await expandImageDescriptions(text)).toBe('점심  (이미지: 카페 영수증 사진이다.\n아메리카노 4,500원)  그리고  ')
    expect(getCachedDescriptionsText(`${text} ![again](${ADDRESS})`)).toBe('카페 영수증 사진이다.\n아메리카노 4,500원')
    expect(await expandImageDescriptions('그림 없음')).toBe('그림 없음')
  })
})
