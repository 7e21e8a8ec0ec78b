import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { startFakeLlmServer, type FakeLlmServer } from '@fakes/fakeLlmServer'
import { EMPTY_FILTER } from '../../data/search/dateFilter'
import { updateAppSettings } from '../../data/settings/settingsStore'
import { seedSearchCards, CARD } from '../../data/testing/searchFixture'
import { useTestKit } from '../../data/testing/testKit'
import { installFakeHttp } from '../../host/testing/fakeHttp'
import { runChatSearch } from './chatSearch'
import { judgeSearchRelevance } from './relevance'
import { extractKeywords, extractSearchQuery, extractSearchQueryOrFallback } from './searchAnalysis'
import { buildSearchExtractSystem, JSON_ONLY_RETRY } from './searchPrompts'

const kit = useTestKit()
let fake: FakeLlmServer

// Wednesday 18 March 2026.
const NOW = new Date(2026, 2, 18, 9, 5)
const EXTRACT = '오늘은 '

beforeEach(async () => {
  fake = await startFakeLlmServer()
  installFakeHttp(kit.bridge)
  await updateAppSettings({ ai_util_api_url: fake.address, ai_util_api_key: 'sk-test', ai_util_model: 'fake/small' })
})
afterEach(async () => {
  vi.useRealTimers()
  await fake.close()
})

const systemOf = (index: number) => fake.chats[index].body.messages[0].content as string

describe('extractSearchQuery', () => {
  it('asks once more with the stricter prompt after a prose answer, and only once', async () => {
    fake.script({ systemPrefix: EXTRACT }, { content: '물론이죠! 키워드는 배포입니다.' })
    fake.script({ systemIncludes: JSON_ONLY_RETRY }, {
      content: '```json\n{"keywords":["배포","deploy",""],"date_start":"2026-03-17","date_end":"2026-03-17","hour_start":12,"hour_end":24,"weekdays":null,"field":"created","cleaned":"배포 메모"}\n```',
    })
    expect(await extractSearchQuery('어제 오후에 쓴 배포 메모', NOW)).toEqual({
      keywords: ['배포', 'deploy'],
      cleaned: '배포 메모',
      filter: { ...EMPTY_FILTER, dateStart: '2026-03-17', dateEnd: '2026-03-17', hourStart: 12, hourEnd: 24 },
    })
    expect(fake.chats).toHaveLength(2)
    expect(systemOf(1)).toBe(`${buildSearchExtractSystem(NOW)}\n\n${JSON_ONLY_RETRY}`)
    expect(fake.chats[0].body).toMatchObject({ max_tokens: 400, temperature: 0.1, messages: [{}, { role: 'user', content: '어제 오후에 쓴 배포 메모' }] })
  })

  it('gives up after the retry is prose too, and never retries a failed request', async () => {
    fake.script({ systemPrefix: EXTRACT }, { content: '잘 모르겠어요' })
    expect(await extractSearchQuery('배포', NOW)).toBeNull()
    expect(fake.chats).toHaveLength(2)
    fake.fault = 'server-error'
    expect(await extractSearchQuery('배포', NOW)).toBeNull()
    expect(fake.chats).toHaveLength(3)
  })

  it('writes the moment, last week and this year into the prompt', () => {
    const system = buildSearchExtractSystem(NOW)
    expect(system.startsWith('오늘은 2026-03-18 (수요일), 현재 시각 09:05')).toBe(true)
    expect(system).toContain('예시 (오늘이 2026-03-18일 때):')
    expect(system).toContain('"date_start":"2026-03-09","date_end":"2026-03-15","hour_start":null,"hour_end":null,"weekdays":[0,6],"field":"updated"')
    expect(system).toContain('"date_start":"2026-03-05","date_end":"2026-03-05","hour_start":18')
  })
})

describe('extractSearchQueryOrFallback', () => {
  it("adds the local dates to an answer without any, and takes the local parser's reading without AI", async () => {
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(NOW)
    fake.script({ systemPrefix: EXTRACT }, { content: '{"keywords":["어제","배포"],"cleaned":"어제 배포 메모"}' })
    expect(await extractSearchQueryOrFallback('어제 배포 메모')).toEqual({
      keywords: ['배포'],
      cleaned: '배포 메모',
      filter: { ...EMPTY_FILTER, dateStart: '2026-03-17', dateEnd: '2026-03-17' },
    })
    await updateAppSettings({ ai_util_api_url: '', ai_util_model: '', ai_chat_api_url: '', ai_chat_model: '' })
    expect(await extractSearchQueryOrFallback('지난주 회의록')).toEqual({
      keywords: [],
      cleaned: '회의록',
      filter: { ...EMPTY_FILTER, dateStart: '2026-03-09', dateEnd: '2026-03-15' },
    })
  })
})

describe('extractKeywords and judgeSearchRelevance', () => {
  it('keeps keywords other than the whole question, each once', async () => {
    fake.script({}, { content: '["서버 배포", "서버", "server", "SERVER", " ", 3]' })
    expect(await extractKeywords('서버 배포')).toEqual(['서버', 'server', 'SERVER', '3'])
    fake.script({}, { content: '{"keywords": ["x"]}' })
    expect(await extractKeywords('서버 배포')).toEqual([])
  })

  it('reads judgments given as texts, skips unreadable entries, and answers null for no usable answer', async () => {
    fake.script({}, { content: '{"judgments":[{"id":"7","relevant":"false"},{"id":8,"relevant":true},{"id":"x","relevant":true},{"id":9,"relevant":"maybe"}]}' })
    const items = [7, 8, 9].map((id) => ({ id, title: `t${id}`, content: 'c'.repeat(600) }))
    expect(await judgeSearchRelevance('배포', items)).toEqual(new Map([[7, false], [8, true]]))
    const user = fake.chats[0].body.messages[1].content as string
    expect(user.startsWith('[검색 질문]\n배포\n\n[검색 결과 항목]\n(id: 7) 제목: t7\n내용: ' + 'c'.repeat(500) + '\n\n(id: 8)')).toBe(true)
    expect(user.endsWith('\n\n위 각 항목의 관련성을 판정해 JSON으로 답해줘.')).toBe(true)
    fake.script({}, { content: '{"verdict": true}' })
    expect(await judgeSearchRelevance('배포', items)).toBeNull()
    expect(await judgeSearchRelevance('배포', [])).toEqual(new Map())
    expect(fake.chats).toHaveLength(2)
  })
})

describe('runChatSearch', () => {
  beforeEach(() => seedSearchCards(kit))

  it('searches the literal question, then its core words, folder names included', async () => {
    fake.script({}, {
      content: JSON.stringify({
        pairs: [
          { source: '배포', translation: 'deploy' },
          { source: '메모', translation: '노트' },
          { source: '없는말', translation: 'none' },
        ],
      }),
    })
    const result = await runChatSearch('배포 메모', null, { excludeIds: [CARD.todo] })
    expect(result.keywords).toEqual(['배포', '메모', 'deploy'])
    expect(result.items.map((item) => item.title)).toEqual(['배포 메모', '배포 후속', '주간 회의록', 'Release note', '숨은 연결'])
    expect([...result.exact]).toEqual([CARD.deployMemo])
    expect([...result.folderMatches]).toEqual([CARD.followUp, CARD.english, CARD.hiddenLinked])
    expect(result.sources).toEqual(new Map())
    expect(result.related.map((item) => item.title)).toEqual(['준비'])
  })

  it('marks cards found only through a translation, and keeps image matches', async () => {
    fake.script({}, { content: '{"pairs":[{"source":"스크립트","translation":"script"},{"source":"대시보드","translation":"대쉬보드"}]}' })
    const result = await runChatSearch('스크립트 대시보드', null)
    expect(result.keywords).toEqual(['스크립트', '대시보드', 'script'])
    expect(result.items.map((item) => item.title)).toEqual(['Release note'])
    expect(result.sources).toEqual(new Map([[CARD.english, 'translation']]))
    const byImage = await runChatSearch('대시보드', null)
    expect(byImage.imageMatches.get(CARD.screenshot)).toEqual({ descriptions: ['서버 대시보드 화면'], texts: [] })
    expect(byImage.items[0].snippet).toBe('이미지 설명: 서버 대시보드 화면')
  })

  it('lists a date range for an empty question and answers nothing for no question and no filter', async () => {
    expect(await runChatSearch('  ', null)).toMatchObject({ items: [], keywords: [] })
    const result = await runChatSearch('', { ...EMPTY_FILTER, dateStart: '2026-03-09', dateEnd: '2026-03-15' })
    expect(result.items.map((item) => item.id)).toEqual([CARD.deployMemo, CARD.minutes])
    expect(fake.chats).toHaveLength(0)
  })
})
