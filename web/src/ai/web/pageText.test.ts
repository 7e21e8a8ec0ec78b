// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { PAGE_TEXTS, startFakePages, type FakePages } from '@fakes/fakePages'
import { startFakeServer, type FakeServer } from '@fakes/fakeServer'
import { useTestKit } from '../../data/testing/testKit'
import { installFakeHttp } from '../../host/testing/fakeHttp'
import { isLocalNetworkAddress } from './fetchAddress'
import { fetchPageText } from './pageText'

const kit = useTestKit()
let pages: FakePages
let local: FakeServer

beforeEach(async () => {
  local = await startFakeServer()
  local.on('GET', '/secret', { status: 200, headers: { 'Content-Type': 'text/html' }, body: '<p>local secret</p>' })
  pages = await startFakePages({ redirectTo: local.url('/secret') })
  installFakeHttp(kit.bridge, { 'https://news.example.com': pages.server.origin })
})
afterEach(async () => {
  await pages.close()
  await local.close()
})

const read = (path: string, options = {}) => fetchPageText(`https://news.example.com${path}`, options)

describe('fetchPageText', () => {
  it('reads the content of a UTF-8 page without its menus, ads and scripts, and runs none of them', async () => {
    const page = await read('/utf8')
    expect(page).toEqual({ ok: true, title: PAGE_TEXTS.utf8Title, text: `${PAGE_TEXTS.utf8Title} ${PAGE_TEXTS.utf8Body}`, truncated: false })
    expect((window as unknown as { __pageScriptRan?: boolean }).__pageScriptRan).toBeUndefined()
  })

  it.each([
    ['/euckr', `${PAGE_TEXTS.eucKrTitle}|${PAGE_TEXTS.eucKrBody}`],
    ['/false-charset', `${PAGE_TEXTS.utf8Title}|${PAGE_TEXTS.utf8Body}`],
  ])('decodes %s', async (path, expected) => {
    const page = await read(path)
    expect(page.ok && `${page.title}|${page.text}`).toBe(expected)
  })

  it.each([
    ['/report.pdf', { ok: false, reason: 'not-text' }],
    ['/scripts', { ok: false, reason: 'empty' }],
    ['/missing', { ok: false, reason: 'http-status', status: 404 }],
  ])('%s cannot be read', async (path, expected) => expect(await read(path)).toEqual(expected))

  it('cuts the text to the limit and says so', async () => {
    const page = await read('/long?chars=5000', { maxChars: 1000 })
    expect(page.ok && [page.text.length, page.truncated]).toEqual([1000, true])
  })

  it('asks before following a redirect, and stops at a refused target', async () => {
    expect(await read('/moved', { allowRedirect: (url: string) => !isLocalNetworkAddress(url) })).toEqual({ ok: false, reason: 'refused' })
    expect(local.requests).toHaveLength(0)
    const followed = await read('/moved')
    expect(followed.ok && followed.text).toBe('local secret')
  })

  it('reports a closed server as a network failure', async () => {
    await pages.close()
    expect(await read('/utf8')).toEqual({ ok: false, reason: 'network' })
  })
})
