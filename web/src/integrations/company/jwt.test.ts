import { describe, expect, it } from 'vitest'
import { makeJwt } from '@fakes/fakeCompany'
import { bearerHeader, decodeJwtPayload, formatClaimValue, isJwtExpired } from './jwt'

const PAYLOAD = { sub: '홍길동', exp: 1_900_000_000 }
const TOKEN = makeJwt(PAYLOAD)
const segment = (text: string) => Buffer.from(text).toString('base64url')

describe('decodeJwtPayload', () => {
  it.each([
    ['a bare token', TOKEN],
    ['a token with "Bearer "', `Bearer ${TOKEN}`],
    ['a token with lower-case "bearer" and blanks around', `  bearer   ${TOKEN} `],
    ['a token without a signature', TOKEN.split('.').slice(0, 2).join('.')],
  ])('reads %s, UTF-8 included', (_, token) => expect(decodeJwtPayload(token)).toEqual(PAYLOAD))

  it.each([
    ['one segment', 'abc'],
    ['an empty second segment', 'abc..sig'],
    ['a second segment that is not base64url', 'abc.!!!*.sig'],
    ['a payload that is a JSON array', `abc.${segment('[1,2]')}.sig`],
    ['a payload that is null', `abc.${segment('null')}.sig`],
    ['a payload that is not JSON', `abc.${segment('{"a":')}.sig`],
  ])('gives null for %s', (_, token) => expect(decodeJwtPayload(token)).toBeNull())
})

describe('isJwtExpired', () => {
  it.each([
    ['no exp', {}, false],
    ['a text exp', { exp: '1' }, false],
    ['exp before now', { exp: 99 }, true],
    ['exp exactly now', { exp: 100 }, true],
    ['exp after now', { exp: 101 }, false],
  ])('%s', (_, payload: Record<string, unknown>, expired) => expect(isJwtExpired(payload, 100_000)).toBe(expired))
})

describe('bearerHeader', () => {
  it.each([
    ['abc', 'Bearer abc'],
    ['  abc  ', 'Bearer abc'],
    ['Bearer abc', 'Bearer abc'],
    ['bearer  abc', 'bearer  abc'],
    ['Bearerabc', 'Bearer Bearerabc'],
  ])('%j gives %j', (token, header) => expect(bearerHeader(token)).toBe(header))
})

describe('formatClaimValue', () => {
  it('shows a time claim with its local date and time', () => {
    const shown = formatClaimValue('exp', 1_700_000_000)
    expect(shown).toBe(`1700000000 (${new Date(1_700_000_000_000).toLocaleString()})`)
  })

  it.each([
    ['sub', 'kim', 'kim'],
    ['iat', '1700000000', '1700000000'],
    ['roles', ['a', 'b'], '["a","b"]'],
    ['admin', false, 'false'],
    ['level', 3, '3'],
  ])('shows %s = %j as %s', (name, value, shown) => expect(formatClaimValue(name, value)).toBe(shown))
})
