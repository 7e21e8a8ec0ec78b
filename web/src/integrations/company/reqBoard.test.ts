import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { startFakeRequestBoard, type FakeRequestBoard } from '@fakes/fakeCompanyReport'
import { updateAppSettings } from '../../data/settings/settingsStore'
import { useTestKit } from '../../data/testing/testKit'
import { installFakeHttp } from '../../host/testing/fakeHttp'
import { getTodayRequests, looksLikeHtml, normalizeRequests } from './reqBoard'

describe('looksLikeHtml', () => {
  it.each([
    ['<p>hello</p>', true],
    ['a <B>bold</B> word', true],
    ['1 < 2 and 3 > 2', false],
    ['<3 you >', false],
    ['<p unclosed', false],
    ['plain\ntext', false],
  ])('%j: %s', (text, html) => expect(looksLikeHtml(text)).toBe(html))
})

it('orders requests by registration, latest first and undated last, reading every value as text', () => {
  const answer = {
    result: {
      todayDTO: [
        { title: 'old', reqdate: '2026-03-13 09:00:00' },
        { title: 'undated', reqdate: '어제쯤' },
        'not a request',
        { title: 7, reqdate: '2026-03-14 10:30:00', replyList: [{ sabun: 1234, content: null, regDate: '2026-03-14 11:00' }, 5] },
      ],
    },
  }
  expect(normalizeRequests(answer)).toEqual([
    { title: '7', reqdate: '2026-03-14 10:30:00', content: '', replyList: [{ sabun: '1234', content: '', regDate: '2026-03-14 11:00' }] },
    { title: 'old', reqdate: '2026-03-13 09:00:00', content: '', replyList: [] },
    { title: 'undated', reqdate: '어제쯤', content: '', replyList: [] },
  ])
  expect(normalizeRequests({ result: {} })).toEqual([])
})

describe('getTodayRequests', () => {
  const kit = useTestKit()
  let board: FakeRequestBoard

  beforeEach(async () => {
    board = await startFakeRequestBoard()
    installFakeHttp(kit.bridge, board.redirects)
  })
  afterEach(() => board.server.close())

  it('sends nothing without an intranet account', async () => {
    await expect(getTodayRequests()).rejects.toThrow('VAZ 연동이 필요합니다. 통합기능 페이지의 VAZ연동 탭에서 계정을 연동하세요.')
    expect(board.requests()).toHaveLength(0)
  })

  it("asks for the account's employee number and reads the refusal code even with status 200", async () => {
    await updateAppSettings({ vaz_account: JSON.stringify({ id: 'kim', sabun: 'A&1 2' }) })
    board.lists.set('A&1 2', [{ title: '요청', reqdate: '2026-03-14 09:00:00' }])
    expect((await getTodayRequests()).map((request) => request.title)).toEqual(['요청'])
    expect(board.requests()[0].url).toBe('/request/today?sabun=A%261+2')
    board.refuse = true
    await expect(getTodayRequests()).rejects.toThrow('사내망에서만 조회할 수 있습니다.')
  })
})
