import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { imageDescriptions } from '../ports/imageDescriptions'
import { useTestKit } from '../testing/testKit'
import { vaultFileList } from '../testing/vaultListing'
import { WAIT_LIMIT_MS } from '../../host/testing/waitLimit'
import { attachImage } from './attachImage'
import { processImage, type ProcessedImage } from './imageProcessing'

// Decoding needs the web view; the end-to-end tests run the real one.
vi.mock('./imageProcessing', async (original) => ({ ...(await original<object>()), processImage: vi.fn() }))

const kit = useTestKit()
let described: string[]
let restore: () => void
beforeEach(() => {
  described = []
  restore = imageDescriptions.provide({ generateDescription: async (id, _image, address) => void described.push(`${id} ${address}`) })
})
afterEach(() => {
  restore()
  vi.clearAllMocks()
  vi.useRealTimers()
})

const png = (bytes: number) => new Blob([new Uint8Array(bytes)], { type: 'image/png' })
const scaled: ProcessedImage = { displayBlob: png(4), originalBlob: png(10), width: 2000, height: 1000, displayWidth: 1280, displayHeight: 640 }
const attachmentFiles = () => vaultFileList(kit).filter((rel) => rel.startsWith('attachments/'))
const attachmentRows = () => kit.sql.database().prepare('SELECT * FROM attachments').all() as Record<string, unknown>[]

describe('attachImage', () => {
  it('stores a scaled image with its original, row and sidecar, starts its description and answers the link', async () => {
    vi.useFakeTimers({ toFake: ['Date'], now: new Date(2026, 2, 15, 12, 0) })
    vi.mocked(processImage).mockResolvedValue(scaled)
    const link = await attachImage(png(10), '[휴가] 사진.png', null)

    const match = /^!\[휴가  사진\.png\]\(\/attachments\/2026-03\/([0-9a-f]{16})\.png\)$/.exec(link)
    expect(match).not.toBeNull()
    const id = match![1]
    expect(attachmentFiles()).toEqual([`attachments/2026-03/${id}.json`, `attachments/2026-03/${id}.orig.png`, `attachments/2026-03/${id}.png`])
    expect(kit.vault.readText(`attachments/2026-03/${id}.orig.png`)).toHaveLength(10)
    expect(attachmentRows()).toEqual([expect.objectContaining({ id, item_id: null, original_name: '[휴가] 사진.png', mime: 'image/png',
      size_bytes: 10, width: 2000, height: 1000, display_path: `attachments/2026-03/${id}.png`,
      original_path: `attachments/2026-03/${id}.orig.png`, display_size_bytes: 4, display_width: 1280, display_height: 640 })])
    await vi.waitFor(() => expect(described).toEqual([`${id} /attachments/2026-03/${id}.png`]), WAIT_LIMIT_MS)
  })

  it.each([
    ['image/bmp', '지원하지 않는 이미지 형식입니다: image/bmp'],
    ['', '지원하지 않는 이미지 형식입니다: 알 수 없음'],
  ])('refuses type %j before storing anything', async (type, message) => {
    await expect(attachImage(new Blob([new Uint8Array(4)], { type }), 'x', null)).rejects.toThrow(message)
    expect(processImage).not.toHaveBeenCalled()
    expect(kit.bridge.calls.some((call) => call.cmd === 'save_attachment')).toBe(false)
  })

  it('removes the display file when the original cannot be stored', async () => {
    vi.mocked(processImage).mockResolvedValue(scaled)
    const save = kit.bridge
    save.handle('save_attachment', (payload, call) => {
      if (call.headers['rel-path'].includes('.orig.')) throw '파일 쓰기 실패: 디스크 가득 참'
      return kit.vault.invoke('save_attachment', payload, call.headers)
    })
    await expect(attachImage(png(10), 'a.png', null)).rejects.toBe('파일 쓰기 실패: 디스크 가득 참')
    expect(attachmentFiles()).toEqual([])
    expect(attachmentRows()).toEqual([])
    expect(described).toEqual([])
  })
})
