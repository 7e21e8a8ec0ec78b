import { describe, expect, it, vi } from 'vitest'
import { useTestKit } from '../../../data/testing/testKit'
import { baseFileName, saveBytesToUserPath } from './saveBytesToUserPath'

vi.mock('../../../data/runtime', async (original) => ({ ...(await original<typeof import('../../../data/runtime')>()), IS_SHELL: true }))

describe('baseFileName', () => {
  it.each([
    ['보고서.pdf', '보고서.pdf'],
    ['/etc/passwd', 'passwd'],
    ['..\\..\\Windows\\win.ini', 'win.ini'],
    ['a/b/', ''],
  ])('%j', (name, base) => expect(baseFileName(name)).toBe(base))
})

describe('saveBytesToUserPath', () => {
  const kit = useTestKit()

  it.each([
    ['a name with an extension gets its filter', '../../home/u/.bashrc.x1', { defaultPath: '.bashrc.x1', filters: [{ name: '첨부파일', extensions: ['x1'] }] }],
    ['a name without extension gets none', 'README', { defaultPath: 'README' }],
    ['an extension of other characters is none', 'notes.한글', { defaultPath: 'notes.한글' }],
  ])('%s', async (_, name, options) => {
    kit.bridge.handle('plugin:dialog|save', () => '/chosen/file')
    kit.bridge.handle('save_binary_file', () => null)
    expect(await saveBytesToUserPath(new Uint8Array([0, 255, 1]), name)).toBe(true)
    const calls = kit.bridge.calls.filter((call) => call.cmd !== 'plugin:sql|select')
    expect(calls.map((call) => [call.cmd, call.payload])).toEqual([
      ['plugin:dialog|save', options],
      ['save_binary_file', { path: '/chosen/file', dataBase64: 'AP8B' }],
    ])
  })

  it('writes nothing when the dialog is cancelled', async () => {
    kit.bridge.handle('plugin:dialog|save', () => null)
    expect(await saveBytesToUserPath(new Uint8Array([1]), 'a.txt')).toBe(false)
    expect(kit.bridge.calls.some((call) => call.cmd === 'save_binary_file')).toBe(false)
  })
})
