import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { BOARD_ALIASES, startFakeBoardServers, type FakeBoardServers } from '@fakes/fakeCompanyReport'
import { useTestKit } from '../../data/testing/testKit'
import { installFakeHttp } from '../../host/testing/fakeHttp'
import { saveQorCredentials } from './qorAccount'
import { fetchAllBoards, getTodayBoard, QorsBoardError } from './qorsBoard'
import { EMPTY_SUMMARY, normalizeBoardReport, postBadges, type BoardPost } from './qorsBoardReport'

const report = (boards: unknown[]) => ({ reportDate: '2026-03-14', summary: { newCnt: 1, completedCnt: 0, replyCnt: 2 }, clients: [{ clientCd: 'K1', clientNm: '고객', boards }] })

describe('normalizeBoardReport', () => {
  it.each([
    ['a bare answer', report([{ boardSeq: 3 }])],
    ['one wrapped in resultData', { resultCode: '200', resultData: report([{ boardSeq: 3 }]) }],
    ['clients at the top beside resultData', { ...report([{ boardSeq: 3 }]), resultData: report([]) }],
  ])('reads %s alike', (_, answer) => {
    const read = normalizeBoardReport(answer)
    expect([read.reportDate, read.summary.replyCnt, read.clients[0].boards[0].boardSeq]).toEqual(['2026-03-14', 2, 3])
  })

  it.each([
    ['12', 12],
    [7, 7],
    ['twelve', 0],
    [null, 0],
    [Infinity, 0],
  ])('boardSeq %j reads as %j', (seq, number) => expect(normalizeBoardReport(report([{ boardSeq: seq }])).clients[0].boards[0].boardSeq).toBe(number))

  it('drops what is not an object, takes flags only when true and texts of anything', () => {
    const read = normalizeBoardReport({ clients: [5, { clientCd: 9, boards: [null, { title: 1, isMyPost: 'true', newToday: true, replies: 'none' }] }] })
    expect(read.summary).toEqual(EMPTY_SUMMARY)
    expect(read.clients).toHaveLength(1)
    expect(read.clients[0].clientCd).toBe('9')
    expect(read.clients[0].boards.map((post) => [post.title, post.isMyPost, post.newToday, post.replies])).toEqual([['1', false, true, []]])
    expect(normalizeBoardReport('nope')).toEqual({ reportDate: '', summary: EMPTY_SUMMARY, clients: [] })
  })
})

it.each([
  [{ newToday: true, replies: [{ isToday: true }] }, ['new']],
  [{ newToday: true, completedToday: true }, ['new', 'completed']],
  [{ replies: [{ isToday: false }, { isToday: true }] }, ['reply']],
  [{ replies: [{ isToday: false }] }, []],
])('badges of %j', (post, badges) => {
  const read = normalizeBoardReport(report([post])).clients[0].boards[0] as BoardPost
  expect(postBadges(read)).toEqual(badges)
})

describe('the boards of the five servers', () => {
  const kit = useTestKit()
  let boards: FakeBoardServers

  beforeEach(async () => {
    boards = await startFakeBoardServers()
    boards.accounts.set('lumora/kim', 'pw 1')
    installFakeHttp(kit.bridge, boards.redirects)
  })
  afterEach(() => boards.server.close())

  it('asks nothing without saved credentials', async () => {
    await expect(fetchAllBoards()).rejects.toThrow(new QorsBoardError('루모라 로그인이 필요합니다. 좌측 하단에서 로그인해 주세요.'))
    expect(boards.server.requests).toHaveLength(0)
  })

  it('gives the one office message when every server refuses', async () => {
    await saveQorCredentials('lumora', 'kim', 'pw 1')
    await expect(fetchAllBoards(new Date(2026, 2, 14, 9))).rejects.toThrow(new QorsBoardError('사내망에서만 조회할 수 있습니다.'))
    expect(boards.logins()).toHaveLength(5)
    expect(boards.listRequests().map((request) => [request.alias, request.body.searchDate])).toEqual(
      expect.arrayContaining(BOARD_ALIASES.map((alias) => [alias, '20260314'])),
    )
  })

  it('shows three answers and both failures in alias order', async () => {
    await saveQorCredentials('lumora', 'kim', 'pw 1')
    boards.boards = {
      one: { answer: report([{ boardSeq: 1 }]) },
      two: { status: 500, body: { message: ' 점검 중 ' } },
      three: { answer: { resultData: report([]) } },
      four: { status: 401 },
      five: { answer: report([{ boardSeq: 5 }]) },
    }
    const result = await fetchAllBoards()
    expect(result.reports.map((entry) => entry.alias)).toEqual(['one', 'three', 'five'])
    expect(result.failures).toEqual([
      { alias: 'two', message: '점검 중' },
      { alias: 'four', message: '인증이 거부되었습니다.' },
    ])
    boards.boards = { two: { status: 500 }, three: { status: 401 } }
    await expect(fetchAllBoards()).rejects.toThrow(
      'one: 사내망에서만 조회할 수 있습니다. / two: 조회에 실패했습니다 (HTTP 500) / three: 인증이 거부되었습니다. / four: 사내망에서만 조회할 수 있습니다. / five: 사내망에서만 조회할 수 있습니다.',
    )
  })

  it('shares a fetch in flight only with callers of the same day', async () => {
    await saveQorCredentials('lumora', 'kim', 'pw 1')
    boards.boards = { one: { answer: report([]) } }
    const [a, b, c] = await Promise.all([
      getTodayBoard(new Date(2026, 2, 14, 9)),
      getTodayBoard(new Date(2026, 2, 14, 17)),
      getTodayBoard(new Date(2026, 2, 13, 9)),
    ])
    expect(a).toBe(b)
    expect(c).not.toBe(a)
    expect(boards.listRequests().map((request) => request.body.searchDate).sort()).toEqual([...Array(5).fill('20260313'), ...Array(5).fill('20260314')])
  })
})
