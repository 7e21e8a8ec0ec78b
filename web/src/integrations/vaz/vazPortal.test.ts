import { describe, expect, it } from 'vitest'
import { decodeVazBody } from './vazPortal'

// '{"name":"홍길동"}' in EUC-KR.
const EUC_KR = new Uint8Array(Buffer.concat([Buffer.from('{"name":"'), Buffer.from('c8abb1e6b5bf', 'hex'), Buffer.from('"}')]))
const UTF_8 = new Uint8Array(Buffer.from('{"name":"홍길동"}'))

describe('decodeVazBody', () => {
  it.each([
    ['EUC-KR that says so', EUC_KR, 'application/json; charset=EUC-KR'],
    ['EUC-KR with a quoted charset', EUC_KR, 'application/json; charset = "euc-kr"'],
    ['EUC-KR without a charset', EUC_KR, 'application/json'],
    ['EUC-KR under a charset the page does not know', EUC_KR, 'application/json; charset=x-made-up'],
    ['EUC-KR that claims UTF-8', EUC_KR, 'application/json; charset=utf8'],
    ['UTF-8 without a charset', UTF_8, ''],
    ['UTF-8 that says so', UTF_8, 'text/plain; charset=UTF-8'],
  ])('reads %s', (_name, bytes, contentType) => {
    expect(JSON.parse(decodeVazBody(bytes, contentType))).toEqual({ name: '홍길동' })
  })

  it('replaces what no candidate reads instead of failing', () => {
    expect(decodeVazBody(Uint8Array.of(0x41, 0xff, 0x42), '')).toMatch(/^A\uFFFDB$/)
  })
})
