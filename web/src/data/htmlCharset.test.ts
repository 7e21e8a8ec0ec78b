import { describe, expect, it } from 'vitest'
import { brokenRatio, decodeHtmlBytes, sniffMetaCharset } from './htmlCharset'

// "배포 일정 안내" in EUC-KR.
const EUC_KR = Buffer.from('b9e8c6f720c0cfc1a420bec8b3bb', 'hex')
const page = (head: string, body: Uint8Array) => new Uint8Array(Buffer.concat([Buffer.from(`<html><head>${head}</head><body>`), body, Buffer.from('</body></html>')]))

describe('decodeHtmlBytes', () => {
  it.each([
    ['a meta content charset alone', 'text/html', '<meta http-equiv="Content-Type" content="text/html; charset=EUC-KR">', EUC_KR, 'euc-kr'],
    ['a meta charset attribute', null, '<meta charset="euc-kr">', EUC_KR, 'euc-kr'],
    ['the header over the meta tag', 'text/html; charset=euc-kr', '<meta charset="utf-8">', EUC_KR, 'euc-kr'],
    ['an unknown declaration falls to UTF-8', 'text/html; charset=x-made-up', '', Buffer.from('배포 일정 안내'), 'utf-8'],
    ['a false declaration that breaks the text falls to UTF-8', 'text/html; charset=euc-kr', '', Buffer.from('배포 일정 안내 ✓'), 'utf-8'],
  ])('reads %s', (_name, contentType, head, body, charset) => {
    const decoded = decodeHtmlBytes(page(head, body), contentType)
    expect(decoded?.charset).toBe(charset)
    expect(decoded?.html).toContain('배포 일정 안내')
  })

  it('gives up when no candidate reads the bytes cleanly', () => {
    expect(decodeHtmlBytes(page('', EUC_KR), 'text/html')).toBeNull()
  })
})

describe('charset helpers', () => {
  it('counts broken characters among the non-ASCII ones only', () => {
    expect(brokenRatio('plain ascii')).toBe(0)
    expect(brokenRatio('가나\uFFFD다')).toBe(0.25)
  })

  it('takes the first meta tag that names a charset', () => {
    expect(sniffMetaCharset('<meta name="viewport" content="width=device-width"><meta charset=\'EUC-KR\'><meta charset="utf-8">')).toBe('euc-kr')
    expect(sniffMetaCharset('<title>charset=utf-8</title>')).toBeNull()
  })
})
