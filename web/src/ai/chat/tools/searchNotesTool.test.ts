import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { startFakeLlmServer, type FakeLlmServer } from '@fakes/fakeLlmServer'
import { updateAppSettings } from '../../../data/settings/settingsStore'
import { CARD, seedSearchCards } from '../../../data/testing/searchFixture'
import { useTestKit } from '../../../data/testing/testKit'
import { installFakeHttp } from '../../../host/testing/fakeHttp'
import { makeToolContext } from '../testing/toolContext'
import { DIGEST_SYSTEM } from './searchDigest'
import { searchNotesTool } from './searchNotesTool'

const kit = useTestKit()
let llm: FakeLlmServer

beforeEach(async () => {
  // Wednesday 18 March 2026: last week is 9 to 15 March.
  vi.useFakeTimers({ now: new Date(2026, 2, 18, 9, 0), toFake: ['Date'] })
  llm = await startFakeLlmServer()
  installFakeHttp(kit.bridge)
  await seedSearchCards(kit)
})
afterEach(async () => {
  vi.useRealTimers()
  await llm.close()
})

const search = (ctx: ReturnType<typeof makeToolContext>, query: string, dateHint = '') => searchNotesTool.run({ query, dateHint }, ctx)
const hitIds = (card: unknown) => ((card as { data: { items: { id: number }[] } }).data.items ?? []).map((item) => item.id)

describe('search_notes', () => {
  it('searches by a spoken period alone and shows the card with the filter even when nothing was found', async () => {
    const ctx = makeToolContext('지난주 메모 보여줘')
    const lastWeek = await search(ctx, '', '지난주')
    expect(ctx.progress).toEqual(['기간 해석 중', "메모에서 '2026-03-09 ~ 2026-03-15 · 작성일' 검색 중"])
    expect(hitIds(lastWeek.card).sort()).toEqual([CARD.minutes, CARD.deployMemo].sort())
    expect(lastWeek.card?.kind === 'search' && lastWeek.card.data.filter).toMatchObject({ dateStart: '2026-03-09', dateEnd: '2026-03-15' })
    expect(lastWeek.content).toContain('모든 결과는 해석된 기간(2026-03-09 ~ 2026-03-15 · 작성일) 안에 있고')
    expect(lastWeek.content).toMatch(/\(id: 3, 폴더: 배포 기록, 작성 2026-03-12 15:00, 수정 2026-03-12 15:00\): /)

    const lastYear = await search(makeToolContext(), '', '2025년 5월')
    expect(lastYear.card).toMatchObject({ kind: 'search', data: { items: [], filter: { dateStart: '2025-05-01', dateEnd: '2025-05-31' } } })
    expect(lastYear.content.startsWith("해석된 기간(2025-05-01 ~ 2025-05-31 · 작성일) 안에서 '지정한 기간'를 검색했지만 결과가 없었다.")).toBe(true)
  })

  it('takes the period words out of the query and searches the rest within the period', async () => {
    const result = await search(makeToolContext(), '지난주 배포', '지난주')
    expect(hitIds(result.card)).toEqual([CARD.deployMemo, CARD.minutes])
    expect(result.card?.kind === 'search' && result.card.data.query).toBe('배포')
  })

  it('notices a repeat without using the quota, and refuses the fourth search of a turn', async () => {
    const ctx = makeToolContext()
    const contents: string[] = []
    for (const query of ['배포', '배포', '회의록', '점심', '할인']) contents.push((await search(ctx, query)).content)
    expect(contents[1]).toBe('같은 조건의 검색을 이번 요청에서 이미 실행했고 결과가 위에 있다. 그 결과를 근거로 답하거나, 다른 정보가 필요하면 검색어를 바꿔 호출하라.')
    expect(contents[2]).toContain('(남은 최대 1회)')
    expect(contents[3]).toContain('이번 요청의 메모 검색 한도를 모두 사용했다.')
    expect(contents[4]).toMatch(/^이번 요청에서는 메모 검색을 최초 1회와 추가 2회까지 이미 실행했다\./)
    expect(ctx.progress.filter(Boolean)).toEqual(["메모에서 '배포' 검색 중", "메모에서 '회의록' 추가 검색 중", "메모에서 '점심' 추가 검색 중"])
    // A new turn starts with its own quota.
    expect((await search(makeToolContext(), '할인')).content).toContain('(남은 최대 2회)')
  })

  it('never shows a card twice in one turn', async () => {
    const ctx = makeToolContext()
    const first = await search(ctx, '배포')
    expect(hitIds(first.card)).toContain(CARD.deployMemo)
    const again = await search(ctx, '배포 절차')
    expect(again.card).toBeUndefined()
    expect(again.content.startsWith("'배포 절차' 조건으로 다시 검색했지만, 이번 요청에서 앞서 확인한 항목을 제외하면 새로 찾은 항목이 없다.")).toBe(true)
    const other = await search(ctx, '회의')
    expect(other.card).toMatchObject({ data: { continuation: true } })
    expect(hitIds(other.card).some((id) => hitIds(first.card).includes(id))).toBe(false)
    expect(other.content).toContain('이번 결과는 같은 요청의 앞선 검색에서 이미 제공한 항목을 제외한 추가 결과다.')
  })

  it('quotes an image-only hit from its description, without a body line', async () => {
    const result = await search(makeToolContext(), '대시보드')
    const line = result.content.split('\n').find((text) => text.includes(`(id: ${CARD.screenshot},`))
    expect(line).toContain('이미지 설명 일치')
    expect(result.content).toContain('이미지 설명: 서버 대시보드 화면')
    expect(result.content).not.toContain('본문: ')
  })

  it('asks back when there is neither a query nor a period', async () => {
    expect((await search(makeToolContext(), '', '')).content).toMatch(/^검색어와 기간이 모두 비어 있어/)
  })

  it('digests the hits in the background on the utility profile, accepting a bare list with text ids', async () => {
    await updateAppSettings({ ai_util_api_url: llm.address, ai_util_model: 'fake/small' })
    llm.script({ systemPrefix: DIGEST_SYSTEM.slice(0, 20) }, { content: `[{"id":"${CARD.deployMemo}","text":"  서버 배포   절차를 정리했다  "},{"id":"x","text":"무시"}]` })
    const ctx = makeToolContext()
    const result = await search(ctx, '배포 절차')
    await Promise.all(ctx.background)
    const digestId = result.card?.kind === 'search' ? result.card.data.digestId : null
    expect(ctx.cardUpdates).toEqual([{ digestId, patch: { digests: { [CARD.deployMemo]: '서버 배포 절차를 정리했다' } } }])
    const asked = llm.chats.find((chat) => chat.body.messages[0].content === DIGEST_SYSTEM)
    expect(asked?.body).toMatchObject({ max_tokens: 700, temperature: 0.1 })
    expect(asked?.body.messages[1].content).toMatch(/^\[검색어\]\n배포 절차\n\n\[검색 결과 발췌\]\n\(id: 3\) 제목: 배포 메모\n발췌: /)
  })

  it('starts no digest without a utility profile', async () => {
    const ctx = makeToolContext()
    await search(ctx, '배포')
    await Promise.all(ctx.background)
    expect(ctx.cardUpdates).toEqual([])
    expect(llm.chats).toHaveLength(0)
  })
})
