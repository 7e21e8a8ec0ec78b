import { createServer, type Server } from 'node:http'
import type { AddressInfo } from 'node:net'
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest'
import { useTestKit } from '../../data/testing/testKit'
import { attachmentExportFileName, attachmentIdFromUrl, noteImageFileName } from '../../data/attachments/exportNames'
import { blobToBase64, exportAttachmentImage, fetchImageBlob, writeBlobToUserPath } from './saveImageFile'

vi.mock('../../data/runtime', async (original) => ({ ...(await original<typeof import('../../data/runtime')>()), IS_SHELL: true }))

describe('noteImageFileName', () => {
  it.each([
    ['회의: 1/2', '회의_ 1_2.png'],
    ['', '메모.png'],
    ['a*b?c"d<e>f|g\\h', 'a_b_c_d_e_f_g_h.png'],
  ])('%j gives %j', (title, name) => expect(noteImageFileName(title)).toBe(name))
})

describe('attachmentExportFileName', () => {
  const url = '/__asset/vault/attachments/0123456789abcdef.webp'
  it.each([
    ['a stored original name with an extension stays', { originalName: ' 보고서 사진.JPG ', alt: '무시', url, mime: 'image/webp' }, '보고서 사진.JPG'],
    ['an alt text gets the extension of the type', { originalName: null, alt: '화이트보드', url, mime: 'image/webp' }, '화이트보드.webp'],
    ['without either, the address names it', { originalName: '', alt: '  ', url, mime: 'image/webp' }, '0123456789abcdef.webp'],
    ['an unknown type without an extension is png', { alt: '도면', url, mime: 'image/x-icon' }, '도면.png'],
    ['forbidden characters and line breaks are replaced', { alt: 'a/b:c\n\nd', url, mime: 'image/png' }, 'a_b_c d.png'],
    ['a percent-encoded address is decoded', { url: '/x/%ED%9A%8C%EC%9D%98.png', mime: 'image/png' }, '회의.png'],
    ['a malformed escape keeps the address as it is', { url: '/x/bad%E0name', mime: 'image/gif' }, 'bad%E0name.gif'],
    ['nothing at all is "image"', { url: '/x/', mime: 'image/jpeg' }, 'image.jpg'],
  ])('%s', (_name, source, name) => expect(attachmentExportFileName(source)).toBe(name))
})

describe('attachmentIdFromUrl', () => {
  it.each([
    ['/attachments/0123456789abcdef.png', '0123456789abcdef'],
    ['/attachments/0123456789ABCDEF.orig.JPG', '0123456789ABCDEF'],
    ['/attachments/0123456789abcde.png', null],
    ['/attachments/0123456789abcdef0.png', null],
    ['/attachments/0123456789abcdef', null],
  ])('%s', (url, id) => expect(attachmentIdFromUrl(url)).toBe(id))
})

describe('saving', () => {
  const kit = useTestKit()
  let server: Server
  let origin = ''
  beforeAll(async () => {
    server = createServer((request, response) => {
      if (request.url === '/orig.png') return void response.writeHead(404).end()
      response.writeHead(200, { 'Content-Type': request.url?.endsWith('.webp') ? 'image/webp' : 'image/png' }).end(request.url)
    })
    await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve))
    origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`
  })
  afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())))

  it('takes the original when it answers and falls back to the display copy on 404 or a dead address', async () => {
    expect(await (await fetchImageBlob(`${origin}/shown.png`, `${origin}/full.png`)).text()).toBe('/full.png')
    expect(await (await fetchImageBlob(`${origin}/shown.png`, `${origin}/orig.png`)).text()).toBe('/shown.png')
    expect(await (await fetchImageBlob(`${origin}/shown.png`, 'http://127.0.0.1:1/x.png')).text()).toBe('/shown.png')
    await expect(fetchImageBlob(`${origin}/orig.png`)).rejects.toThrow('이미지를 읽을 수 없습니다')
  })

  it('asks where to save and writes the base64 bytes; a cancelled dialog writes nothing', async () => {
    const answers: (string | null)[] = ['/home/u/회의.png', null]
    kit.bridge.handle('plugin:dialog|save', () => answers.shift() ?? null)
    kit.bridge.handle('save_binary_file', () => null)
    const png = new Blob([new Uint8Array([0x89, 0x50, 0x4e, 0x47])], { type: 'image/png' })
    expect(await writeBlobToUserPath(png, '회의.png', 'PNG 이미지')).toBe('saved')
    expect(await writeBlobToUserPath(png, '회의.png')).toBe('cancelled')
    const calls = kit.bridge.calls.filter((call) => call.cmd !== 'plugin:sql|select')
    expect(calls.map((call) => [call.cmd, call.payload])).toEqual([
      ['plugin:dialog|save', { defaultPath: '회의.png', filters: [{ name: 'PNG 이미지', extensions: ['png'] }] }],
      ['save_binary_file', { path: '/home/u/회의.png', dataBase64: 'iVBORw==' }],
      ['plugin:dialog|save', { defaultPath: '회의.png', filters: [{ name: '이미지', extensions: ['png'] }] }],
    ])
  })

  it('passes the shell error of a failed write on unchanged', async () => {
    kit.bridge.handle('plugin:dialog|save', () => '/root/x.png')
    kit.bridge.handle('save_binary_file', () => {
      throw 'Permission denied (os error 13)'
    })
    await expect(writeBlobToUserPath(new Blob(['x']), 'x.png')).rejects.toThrow('Permission denied (os error 13)')
  })

  it('exports an attachment under its stored original name', async () => {
    kit.sql.database().exec("INSERT INTO attachments (id, original_name, mime, size_bytes, display_path) VALUES ('0123456789abcdef', '현장 사진.jpeg', 'image/jpeg', 3, 'attachments/2026-03/0123456789abcdef.webp')")
    kit.bridge.handle('plugin:dialog|save', (payload) => `/out/${(payload as { defaultPath: string }).defaultPath}`)
    kit.bridge.handle('save_binary_file', () => null)
    const result = await exportAttachmentImage({
      displaySrc: `${origin}/0123456789abcdef.webp`,
      originalSrc: `${origin}/orig.png`,
      markdownUrl: 'attachments/0123456789abcdef.webp',
      alt: '사진',
    })
    expect(result).toBe('saved')
    const write = kit.bridge.calls.find((call) => call.cmd === 'save_binary_file')
    expect(write?.payload).toEqual({ path: '/out/현장 사진.jpeg', dataBase64: await blobToBase64(new Blob(['/0123456789abcdef.webp'])) })
  })
})
