import { describe, expect, it } from 'vitest'
import type { QorHistoryEntry } from '../company/qorHistory'
import type { BoardPost } from '../company/qorsBoardReport'
import type { BoardRequest } from '../company/reqBoard'
import type { GmailSummary } from '../google/gmailApi'
import type { GoogleEvent } from '../google/googleCalendarApi'
import type { GitCommit, GitRepoReport } from './gitReport'
import {
  buildCalendarDigest,
  buildGitDigest,
  buildMailDigest,
  buildQorsBoardDigest,
  buildQorsDigest,
  buildReqBoardDigest,
  buildTasksDigest,
  clampText,
  stripHtmlToText,
} from './reportDigests'

// Date-times without an offset read as local time, so the labels are the same in every zone.
const TODAY = '2026-03-14'

const use = (menu: string | null, time: string, cmd = '/cmd'): QorHistoryEntry => ({ date: TODAY, time, comCd: '', clientCd: '', cmd, model: '', cls: '', menu })
const mail = (fields: Partial<GmailSummary>): GmailSummary => ({ id: 'm', threadId: 't', subject: '', from: '', to: '', date: '', snippet: '', unread: false, ...fields })
const event = (fields: Partial<GoogleEvent>): GoogleEvent =>
  ({ id: 'e', title: '', start: '', end: '', allDay: false, organizerSelf: true, locked: false, location: '', ...fields }) as GoogleEvent
const commit = (subject: string, at = `${TODAY}T10:05:00`): GitCommit => ({ hash: subject, shortHash: 's', authorDate: at, authorEmail: 'me@x', subject, branches: [] })
const repo = (label: string, commits: GitCommit[], error: string | null = null): GitRepoReport => ({ url: label, label, commits, error })
const post = (fields: Partial<BoardPost>): BoardPost => ({
  boardSeq: 1,
  title: '',
  content: '',
  writeNm: '홍길동',
  isMyPost: false,
  qorStatusNm: '요청',
  processNm: '진행',
  regDate: '',
  endDate: '',
  elapsedTime: '',
  newToday: false,
  completedToday: false,
  replies: [],
  ...fields,
})

describe('text helpers', () => {
  it.each([
    ['  짧은 글  ', 10, '짧은 글'],
    ['abcdef', 6, 'abcdef'],
    ['abcdefg', 6, 'abcdef…'],
  ])('clampText(%j, %i)', (text, limit, expected) => expect(clampText(text, limit)).toBe(expected))

  it.each([
    ['  plain  text  ', 'plain  text'],
    ['<p>급여 &amp; 수당</p><p>두번째  \t 줄</p>', '급여 & 수당\n두번째 줄'],
    ['<div>A&nbsp;B</div><br/><ul><li>&lt;x&gt;</li><li>&QUOT;y&quot; &#39;z&#39;</li></ul>', 'A B\n<x>\n"y" \'z\''],
    ['<b>굵게</b>   <i>기울임</i>', '굵게 기울임'],
  ])('stripHtmlToText(%j)', (html, text) => expect(stripHtmlToText(html)).toBe(text))
})

describe('digests', () => {
  it('groups the activity history by menu, most used first, and counts the menus left out', () => {
    expect(buildQorsDigest([use('급여대장', '09:05:12'), use(null, '09:30:00', '/x'), use('급여대장', '11:40:59')])).toBe(
      ['- 급여대장: 2건 (09:05 ~ 11:40)', '- /x: 1건 (09:30 ~ 09:30)'].join('\n'),
    )
    const many = Array.from({ length: 41 }, (_, i) => use(`메뉴${i}`, '10:00:00'))
    const lines = buildQorsDigest(many).split('\n')
    expect(lines).toHaveLength(41)
    expect(lines[40]).toBe('(외 메뉴 1종 생략)')
    expect(buildQorsDigest([])).toBe('')
  })

  it('lists received and sent mail with their people, subjects and snippets', () => {
    const digest = buildMailDigest({
      received: [mail({ from: '"김 대리" <kim@x>', subject: '견적 요청', snippet: '  첨부 확인 부탁  ', date: `${TODAY}T09:05:00` })],
      sent: [mail({ to: 'lee@x', subject: '', date: '오후 늦게' })],
      truncated: true,
    })
    expect(digest).toBe(
      ['받은 메일 1건:', '- 09:05 김 대리 | 견적 요청 | 첨부 확인 부탁', '보낸 메일 1건:', '- 오후 늦게 → lee@x | (제목 없음)', '(건수가 많아 일부만 표시)'].join('\n'),
    )
    expect(buildMailDigest({ received: [], sent: [], truncated: true })).toBe('')
    const flood = buildMailDigest({ received: Array.from({ length: 31 }, () => mail({ from: 'a@x', date: `${TODAY}T08:00:00`, subject: 's'.repeat(70) })), sent: [], truncated: false })
    expect(flood.split('\n')).toHaveLength(31)
    expect(flood.split('\n')[1]).toBe(`- 08:00 a@x | ${'s'.repeat(60)}…`)
  })

  it('lists the events of every calendar with time and place', () => {
    const digest = buildCalendarDigest({
      calendarCount: 2,
      groups: [
        { calendar: { id: 'a', title: 'A', color: '' }, events: [event({ title: '주간회의', start: `${TODAY}T10:00:00`, end: `${TODAY}T11:30:00`, location: '3층' })] },
        { calendar: { id: 'b', title: 'B', color: '' }, events: [event({ allDay: true }), event({ title: '통화', start: `${TODAY}T15:00:00`, end: 'later' })] },
      ],
    })
    expect(digest).toBe(['- 10:00~11:30 주간회의 (3층)', '- 종일 (제목 없음)', '- 15:00 통화'].join('\n'))
    expect(buildCalendarDigest({ calendarCount: 1, groups: [] })).toBe('')
  })

  it('lists finished tasks with their source and list', () => {
    expect(
      buildTasksDigest([{ key: 'k', source: '앱 할일', title: '보고서 제출', listTitle: '전역 할일', notes: '', due: '', completedAt: '' }]),
    ).toBe('- (완료) 보고서 제출 [앱 할일 · 전역 할일]')
    expect(buildTasksDigest([])).toBe('')
  })

  it("marks a request by today's time or its date, with its plain body and reply count", () => {
    const requests: BoardRequest[] = [
      { title: '모니터 교체', reqdate: `${TODAY} 08:05:00`, content: '<p>A &amp; B</p><p>둘째</p>', replyList: [{ sabun: '1', content: '', regDate: '' }] },
      { title: '', reqdate: '2026-03-10 17:00:00', content: '', replyList: [] },
    ]
    expect(buildReqBoardDigest(requests, TODAY)).toBe(['- 08:05 등록 | 모니터 교체 | 내용: A & B\n둘째 | 댓글 1개', '- 2026-03-10 등록 | (제목 없음)'].join('\n'))
    expect(buildReqBoardDigest([], TODAY)).toBe('')
  })

  it('sums the boards, lists posts with badges, the elapsed time and replies of today, and counts the rest', () => {
    const done = post({
      title: '서버 점검',
      content: '<p>점검 완료</p>',
      isMyPost: true,
      completedToday: true,
      elapsedTime: '2시간',
      replies: [
        { type: '', child: 0, title: '', writeNm: '김철수', isMine: true, isToday: true, content: '<b>확인</b>', regDate: `${TODAY}T10:00:00` },
        { type: '', child: 0, title: '', writeNm: '이영희', isMine: false, isToday: false, content: '어제', regDate: '' },
      ],
    })
    const digest = buildQorsBoardDigest([
      { alias: 'one', report: { reportDate: '', summary: { newCnt: 1, completedCnt: 1, replyCnt: 2 }, clients: [{ clientCd: 'K', clientNm: '가나상사', boards: [done] }] } },
      { alias: 'two', report: { reportDate: '', summary: { newCnt: 2, completedCnt: 0, replyCnt: 0 }, clients: [{ clientCd: 'L', clientNm: '다라', boards: [post({ newToday: true })] }] } },
    ])
    expect(digest).toBe(
      [
        '요약: 신규 3건 · 완료 1건 · 댓글 응대 2건',
        '- [one/가나상사] 서버 점검 | 요청·진행 | 완료 | 작성 홍길동(내 글) | 내용: 점검 완료 | 소요 2시간',
        '  · 김철수(나) 10:00: 확인',
        '- [two/다라] (제목 없음) | 요청·진행 | 신규 | 작성 홍길동',
      ].join('\n'),
    )
    const crowded = buildQorsBoardDigest([
      { alias: 'one', report: { reportDate: '', summary: { newCnt: 0, completedCnt: 0, replyCnt: 0 }, clients: [{ clientCd: 'K', clientNm: 'K', boards: Array.from({ length: 16 }, () => post({})) }] } },
    ])
    expect(crowded.split('\n').at(-1)).toBe('(외 1건 생략)')
    expect(crowded.split('\n')).toHaveLength(17)
    expect(buildQorsBoardDigest([{ alias: 'one', report: { reportDate: '', summary: { newCnt: 1, completedCnt: 0, replyCnt: 0 }, clients: [] } }])).toBe('')
  })

  it('lists the commits of each readable repository and leaves failed and empty ones out', () => {
    const commits = [commit(''), ...Array.from({ length: 30 }, (_, i) => commit(`작업 ${i}`))]
    const digest = buildGitDigest({ needsSetup: false, repos: [repo('team/app', commits), repo('team/down', [], '저장소에 접근할 수 없습니다'), repo('team/idle', [])] })
    const lines = digest.split('\n')
    expect(lines.slice(0, 3)).toEqual(['team/app 커밋 31건:', '- 10:05 (메시지 없음)', '- 10:05 작업 0'])
    expect(lines).toHaveLength(32)
    expect(lines[31]).toBe('(외 1건 생략)')
    expect(buildGitDigest({ needsSetup: true, repos: [] })).toBe('')
    expect(buildGitDigest({ needsSetup: false, repos: [repo('team/idle', [])] })).toBe('')
  })
})
