import { afterEach, describe, expect, it } from 'vitest'
import { insertAttachment } from '../../data/attachments/attachmentRows'
import { useTestKit } from '../../data/testing/testKit'
import { canSaveToGallery, galleryFileName, saveImageToGallery } from './gallery'

useTestKit()
afterEach(() => {
  delete window.lnMedia
})

const ID = '0123456789abcdef'

describe('gallery saving', () => {
  it.each([
    ['the original of a downscaled image', `/__asset/vault/attachments/2026-05/${ID}.orig.png`, '바다 사진.png'],
    ['the display copy', `/__asset/vault/attachments/2026-05/${ID}.jpg`, '바다 사진.png'],
    ['an address without an attachment id', '/__asset/images/%EC%82%AC%EC%A7%84.webp', '사진.webp'],
    ['an unknown id', '/__asset/vault/attachments/2026-05/fedcba9876543210.png', 'fedcba9876543210.png'],
    ['an address ending in a slash', '/__asset/images/', 'image.png'],
  ])('names %s', async (_, address, expected) => {
    await insertAttachment({
      id: ID, itemId: null, originalName: '바다 사진.png', mime: 'image/png', sizeBytes: 10, width: 10, height: 10,
      displayPath: `attachments/2026-05/${ID}.jpg`, originalPath: `attachments/2026-05/${ID}.orig.png`, displaySizeBytes: 5,
      displayWidth: 5, displayHeight: 5,
    })
    expect(await galleryFileName(address)).toBe(expected)
  })

  it('is offered only with the media bridge here, and passes on its refusal', async () => {
    expect(canSaveToGallery()).toBe(false)
    await expect(saveImageToGallery('AA==', 'a.png')).rejects.toThrow('갤러리 저장을 지원하지 않는 기기입니다')
    const saved: string[] = []
    window.lnMedia = { saveImage: (_data, name) => (saved.push(name), saved.length === 1 ? 'ok' : '') }
    expect(canSaveToGallery()).toBe(true)
    await saveImageToGallery('AA==', 'a.png')
    await expect(saveImageToGallery('AA==', 'b.png')).rejects.toThrow('갤러리 저장에 실패했습니다')
    expect(saved).toEqual(['a.png', 'b.png'])
  })
})
