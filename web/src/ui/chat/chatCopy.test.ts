// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest'
import { copyAnswer } from './chatCopy'

class FakeClipboardItem {
  constructor(readonly parts: Record<string, Blob>) {}
}

afterEach(() => vi.unstubAllGlobals())

describe('copyAnswer', () => {
  it('puts plain text and HTML on a rich clipboard, note links reduced to labels', async () => {
    const written: FakeClipboardItem[][] = []
    vi.stubGlobal('ClipboardItem', FakeClipboardItem)
    vi.stubGlobal('navigator', { clipboard: { write: async (items: FakeClipboardItem[]) => void written.push(items) } })
    await copyAnswer('**중요** [배포 메모](note://42)')
    const parts = written[0][0].parts
    expect(await parts['text/plain'].text()).toBe('**중요** 배포 메모')
    expect(await parts['text/html'].text()).toContain('<strong>중요</strong> 배포 메모')
  })

  it('falls back to plain text where the clipboard takes no rich items', async () => {
    const texts: string[] = []
    vi.stubGlobal('navigator', { clipboard: { writeText: async (text: string) => void texts.push(text) } })
    await copyAnswer('[a](note://1) b')
    expect(texts).toEqual(['a b'])
  })
})
