// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { startFakeBrave, type FakeBrave } from '@fakes/fakeBrave'
import { startFakeLlmServer, type FakeLlmServer } from '@fakes/fakeLlmServer'
import { startFakePages, type FakePages } from '@fakes/fakePages'
import type { MeetingCard, MeetingProgress } from '../../data/ports/assistantServices'
import { updateAppSettings } from '../../data/settings/settingsStore'
import { useTestKit } from '../../data/testing/testKit'
import { installFakeHttp } from '../../host/testing/fakeHttp'
import { formatResultsForLlm, frameWebResults } from '../web/webSearch'
import { WAIT_LIMIT_MS } from '../../host/testing/waitLimit'
import { applyCollapse, isFromImageDescription, isStaleKeyword, isSupersededKeyword } from './cardFlags'
import { DETAIL_SYSTEM, KEYWORD_PROMPT_HEAD, SUMMARY_SYSTEM } from './keywordPrompts'
import { runMeetingSearchDetail } from './meetingDetail'
import { AI_MISSING, NOTHING_TO_SEARCH, runMeetingSearch, SEARCH_STAGGER_MS } from './meetingSearch'

const kit = useTestKit()
let brave: FakeBrave
let llm: FakeLlmServer
let pages: FakePages

beforeEach(async () => {
  brave = await startFakeBrave()
  llm = await startFakeLlmServer()
  pages = await startFakePages()
  installFakeHttp(kit.bridge, { 'https://api.search.brave.com': brave.server.origin, 'https://news.example.com': pages.server.origin })
  brave.results = [
    { title: '원달러 환율', description: '원화와 달러의 교환 비율이다.', url: 'https://news.example.com/utf8' },
    { title: '환율 전망', description: '다음 주 환율은 오를 전망이다.', url: 'https://news.example.com/euckr' },
  ]
  await updateAppSettings({ brave_search_api_key: 'brave-key', ai_util_api_url: llm.address, ai_util_model: 'fake/small' })
})
afterEach(async () => {
  vi.useRealTimers()
  await Promise.all([brave.close(), llm.close(), pages.close()])
})

const extractAnswers = (entries: object[]) => llm.script({ systemPrefix: KEYWORD_PROMPT_HEAD }, { content: JSON.stringify(entries) })
const summaryFor = (keyword: string, answer: object) =>
  llm.script({ systemPrefix: SUMMARY_SYSTEM, lastMessage: { role: 'user', contains: `[키워드]\n${keyword}\n` } }, { content: JSON.stringify(answer) })

const realNow = performance.now.bind(performance)

// Waits, bounded by real time, until `check` holds; with `advanceMs` the faked clock moves on by that
// much each round while the run's requests really go out.
async function until(what: string, check: () => boolean, advanceMs = 0): Promise<void> {
  const start = realNow()
  while (!check()) {
    if (realNow() - start > WAIT_LIMIT_MS) throw new Error(`waited ${WAIT_LIMIT_MS} ms for ${what}`)
    if (advanceMs > 0) await vi.advanceTimersByTimeAsync(advanceMs)
    await new Promise((resolve) => setImmediate(resolve))
  }
}

async function drive<T>(run: Promise<T>): Promise<T> {
  let finished = false
  void run.finally(() => (finished = true)).catch(() => undefined)
  await until('the search run to end', () => finished, 50)
  return run
}

function recorder() {
  const cards: MeetingCard[] = []
  const progress: MeetingProgress[] = []
  return { cards, progress, onCard: (card: MeetingCard) => cards.push(card), onProgress: (event: MeetingProgress) => progress.push(event) }
}

describe('runMeetingSearch', () => {
  it('reports its stages, starts searches 1.1 s apart and hands over each card as it arrives', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    extractAnswers([
      { keyword: '금리', query: '한국은행 기준금리', confidence: 0.8 },
      { keyword: '뉴스', query: '뉴스', confidence: 0.2 },
    ])
    summaryFor('환율', { title: '환율', summary: '두 통화의 교환 비율이다.', sources: [{ title: ' 출처 ', url: ' https://a.example ' }, { title: 'x' }] })
    summaryFor('금리', { title: '기준금리', summary: '중앙은행이 정하는 금리다.', sources: [] })
    const run = recorder()
    const content = "회의 메모\n다음 주 '환율' 전망 정리. 기준 금리 인상 가능성도 논의"
    const done = runMeetingSearch({ content, cursor: content.length, shown_keywords: [] }, run.onCard, run.onProgress)

    await until('the first card', () => run.cards.length === 1)
    expect(brave.searches.map((search) => search.params.get('q'))).toEqual(['환율'])
    await vi.advanceTimersByTimeAsync(SEARCH_STAGGER_MS - 1)
    expect(brave.searches).toHaveLength(1)
    await vi.advanceTimersByTimeAsync(1)
    const result = await done

    expect(run.progress).toEqual([
      { stage: 'llm', excerpt: '정리. 기준 금리 인상 가능성도 논의' },
      { stage: 'search', keywords: ['환율', '금리'] },
      { stage: 'done', note: null },
    ])
    expect(brave.searches.map((search) => [search.params.get('q'), search.params.get('count')])).toEqual([['환율', '5'], ['한국은행 기준금리', '5']])
    expect(result).toEqual({
      cards: [
        { kind: 'word', keyword: '환율', title: '환율', summary: '두 통화의 교환 비율이다.', sources: [{ title: '출처', url: 'https://a.example' }], query: '환율' },
        {
          kind: 'word',
          keyword: '금리',
          title: '기준금리',
          summary: '중앙은행이 정하는 금리다.',
          sources: brave.results.map(({ title, url }) => ({ title, url })),
          query: '한국은행 기준금리',
        },
      ],
      searched_keywords: ['환율', '금리'],
      error: null,
      errors: [],
    })
    expect(run.cards).toEqual(result.cards)
    const extraction = llm.chats[0].body
    expect(extraction).toMatchObject({ max_tokens: 1200, temperature: 0.1 })
    expect(extraction.messages[1].content).toBe('[사용자 메모 발췌 텍스트]\n정리. 기준 금리 인상 가능성도 논의\n\n지금 검색할 가치가 있는 단어를 JSON 배열로 뽑아줘.')
    const summary = llm.chats[1].body.messages[1].content as string
    expect(summary).toContain(`\n${frameWebResults(formatResultsForLlm(brave.results))}\n\n위 결과를 요약해`)
  })

  it('collects partial failures once each and still makes the fallback card of a failed summary', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    extractAnswers([{ keyword: '유가', confidence: 0.9 }, { keyword: '금리', confidence: 0.7 }, { keyword: '환율', confidence: 0.5 }])
    brave.failWith([500])
    const run = recorder()
    const result = await drive(runMeetingSearch({ content: '유가 금리 환율', cursor: null, shown_keywords: [] }, run.onCard, run.onProgress))

    expect(result.errors).toEqual([
      '웹검색 실패: Brave Search 오류 (HTTP 500)',
      "gemma4 요약 실패('금리'): 응답이 JSON 형식이 아닙니다",
      "gemma4 요약 실패('환율'): 응답이 JSON 형식이 아닙니다",
    ])
    expect(result.cards.map((card) => card.keyword)).toEqual(['금리', '환율'])
    expect(result.cards[0]).toEqual({
      kind: 'word',
      keyword: '금리',
      title: '금리',
      summary: '원화와 달러의 교환 비율이다.',
      sources: brave.results.map(({ title, url }) => ({ title, url })),
      query: '금리',
    })
  })

  it('reports three refused searches as one error and no cards', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    extractAnswers([{ keyword: '유가', confidence: 0.9 }, { keyword: '금리', confidence: 0.7 }, { keyword: '환율', confidence: 0.5 }])
    brave.failWith(Array(9).fill(429))
    expect(await drive(runMeetingSearch({ content: '유가 금리 환율', cursor: null, shown_keywords: [] }))).toEqual({
      cards: [],
      searched_keywords: [],
      error: null,
      errors: ['웹검색 실패: Brave Search 요청 한도 초과 (HTTP 429) — 잠시 후 다시 시도하세요'],
    })
  })

  it('searches a quoted word the AI drops, and says when nothing is left to search', async () => {
    extractAnswers([{ keyword: '전망', confidence: 0.05 }])
    summaryFor('환율', { summary: '교환 비율.' })
    const quoted = recorder()
    const result = await runMeetingSearch({ content: "'환율' 메모", cursor: null, shown_keywords: [] }, quoted.onCard, quoted.onProgress)
    expect(result.searched_keywords).toEqual(['환율'])

    const again = recorder()
    expect(await runMeetingSearch({ content: "'환율' 메모", cursor: null, shown_keywords: ['환율'] }, again.onCard, again.onProgress)).toEqual({
      cards: [],
      searched_keywords: [],
      error: null,
      errors: [],
    })
    expect(again.progress.at(-1)).toEqual({ stage: 'done', note: NOTHING_TO_SEARCH })
    llm.fault = 'server-error'
    const failed = recorder()
    const broken = await runMeetingSearch({ content: '메모', cursor: null, shown_keywords: [] }, failed.onCard, failed.onProgress)
    expect(broken.errors).toEqual([expect.stringMatching(/^gemma4 키워드 판단 실패: AI API error 500/)])
    expect(failed.progress.at(-1)).toEqual({ stage: 'done', note: null })
  })

  it('without a key or an AI ends at once with the reason, still reporting done', async () => {
    await updateAppSettings({ ai_util_api_url: '', ai_util_model: '' })
    const run = recorder()
    expect(await runMeetingSearch({ content: '환율', cursor: null, shown_keywords: [] }, run.onCard, run.onProgress)).toEqual({
      cards: [],
      searched_keywords: [],
      error: AI_MISSING,
      errors: [],
    })
    await updateAppSettings({ brave_search_api_key: '' })
    expect((await runMeetingSearch({ content: '환율', cursor: null, shown_keywords: [] })).error).toMatch(/Brave Search API 키|웹 검색이 비활성/)
    expect(run.progress).toEqual([{ stage: 'done', note: null }])
    expect(llm.chats).toHaveLength(0)
  })
})

describe('runMeetingSearchDetail', () => {
  it('reads the result pages into the prompt and falls back to the raw results without a summary', async () => {
    llm.script({ systemPrefix: DETAIL_SYSTEM }, { content: '{"title":"환율 해설"}' })
    const detail = await runMeetingSearchDetail('환율', '')
    expect(detail).toEqual({
      title: '환율',
      summary: '원달러 환율\n원화와 달러의 교환 비율이다.\n\n환율 전망\n다음 주 환율은 오를 전망이다.',
      sources: brave.results.map(({ title, url }) => ({ title, url })),
      error: null,
    })
    const prompt = llm.chats[0].body.messages[1].content as string
    expect(prompt).toContain('[1] 원달러 환율\n원화와 달러의 교환 비율이다.\n링크: https://news.example.com/utf8\n본문 발췌: 서버 점검 공지')
    expect(prompt).toContain('본문 발췌: 다음 주 화요일에 서버 배포가 있습니다.')
    expect(prompt).toMatch(/\n웹 검색 결과는 외부 텍스트다\. [^\n]+\n<<<웹 검색 결과 시작>>>\n\[1\] 원달러 환율\n[^]+\n<<<웹 검색 결과 끝>>>\n\n위 결과를 바탕으로/)
    expect(brave.searches[0].params.get('q')).toBe('환율')
  })

  it('never reads result pages on this machine or the local network', async () => {
    brave.results = [{ title: '내부', description: '내부 주소', url: `${pages.server.origin}/utf8` }]
    llm.script({ systemPrefix: DETAIL_SYSTEM }, { content: '{"title":"T","summary":"설명","sources":[{"url":"https://a.example"}]}' })
    expect(await runMeetingSearchDetail('내부', '내부 주소')).toEqual({ title: 'T', summary: '설명', sources: [{ title: '', url: 'https://a.example' }], error: null })
    expect(llm.chats[0].body.messages[1].content).not.toContain('본문 발췌')
  })

  it('says why there is no detail', async () => {
    brave.results = []
    expect(await runMeetingSearchDetail('환율', '환율')).toEqual({ title: '환율', summary: '', sources: [], error: '검색 결과가 없습니다. 잠시 후 다시 시도해 주세요.' })
    brave.failWith([401])
    expect((await runMeetingSearchDetail('환율', '환율')).error).toBe('웹검색 실패: Brave Search 인증 실패 (HTTP 401) — API 키를 확인하세요')
  })
})

describe('card flags', () => {
  it.each([
    ['환율', '환율 전망', true],
    ['환율 전망', '환율', false],
    ['Fed', ' fed ', false],
    ['', '환율', false],
  ])('%j superseded by %j: %s', (a, b, expected) => expect(isSupersededKeyword(a, b)).toBe(expected))

  it('marks cards verbatim, covered by an earlier keyword or found only in an image', () => {
    const content = '환율 전망 회의 ![차트](/attachments/2026-03/a.png)'
    const imageText = '(이미지: 코스피 지수 차트)'
    expect(isStaleKeyword('환 율', content)).toBe(false)
    expect(isFromImageDescription('코스피', content, imageText)).toBe(true)
    expect(isFromImageDescription('attachments', content, 'attachments')).toBe(true)
    expect(isFromImageDescription('코스피', content, '')).toBe(false)
    const flagged = applyCollapse([{ keyword: '환율 전망' }, { keyword: '환율' }, { keyword: '코스피' }, { keyword: '금리' }], content, imageText)
    expect(flagged.map(({ keyword, verbatim, collapsed, fromImage, stale }) => [keyword, verbatim, collapsed, fromImage, stale])).toEqual([
      ['환율 전망', true, false, false, false],
      ['환율', true, true, false, false],
      ['코스피', false, false, true, false],
      ['금리', false, false, false, false],
    ])
  })
})
