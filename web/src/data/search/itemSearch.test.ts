import { beforeEach, describe, expect, it } from 'vitest'
import { CARD, FOLDER, seedSearchCards } from '../testing/searchFixture'
import { useTestKit } from '../testing/testKit'
import { EMPTY_FILTER } from './dateFilter'
import { searchFoldersByName } from './folderSearch'
import { searchItemsByImageAnalysis, searchItemsFuzzy, searchItemsLike, searchItemsRanked, toSearchItem } from './itemSearch'
import { expandRelated } from './relatedCards'

const kit = useTestKit()
beforeEach(() => seedSearchCards(kit))

const ids = (rows: { id: number }[]) => rows.map((row) => row.id)

describe('searchItemsLike', () => {
  it.each([
    ['a literal percent sign', '%', [CARD.percent]],
    ['an underscore matches only itself', '_', []],
    // Newest first; the folder-information memo that also holds the word never comes back.
    ['a word in titles and contents', '회의록', [CARD.minutes, CARD.hiddenMinutes]],
    ['ASCII case', 'DEPLOY', [CARD.english]],
  ])('%s', async (_name, term, expected) => expect(ids(await searchItemsLike(term))).toEqual(expected))

  it('matches folder names only when asked', async () => {
    expect(ids(await searchItemsLike('배포 기록'))).toEqual([])
    expect(ids(await searchItemsLike('배포 기록', 30, null, true))).toEqual([CARD.deployMemo, CARD.english, CARD.hiddenLinked, CARD.followUp])
  })

  it('lists every card of a date range for an empty term, in both stored time forms', async () => {
    const lastWeek = { ...EMPTY_FILTER, dateStart: '2026-03-09', dateEnd: '2026-03-15' }
    expect(ids(await searchItemsLike('', 30, lastWeek))).toEqual([CARD.deployMemo, CARD.minutes])
    const afternoons = { ...EMPTY_FILTER, hourStart: 12, hourEnd: 24 }
    expect(ids(await searchItemsLike('', 30, afternoons))).toEqual([CARD.deployMemo])
    const thursdays = { ...EMPTY_FILTER, weekdays: [4] }
    expect(ids(await searchItemsLike('', 30, thursdays))).toEqual([CARD.deployMemo, CARD.meetingRoom, CARD.english])
    const updatedThisWeek = { ...EMPTY_FILTER, dateStart: '2026-03-16', field: 'updated' as const }
    expect(ids(await searchItemsLike('', 30, updatedThisWeek))).toEqual([])
  })
})

describe('searchItemsByImageAnalysis', () => {
  it('finds a card by its image description or visible text, never by the stored keys', async () => {
    const [byDescription] = await searchItemsByImageAnalysis('대시보드')
    expect(byDescription).toMatchObject({ id: CARD.screenshot, imageMatch: { descriptions: ['서버 대시보드 화면'], texts: [] } })
    expect(await searchItemsByImageAnalysis('95%')).toMatchObject([{ id: CARD.screenshot, imageMatch: { descriptions: [], texts: ['CPU 사용률 95%'] } }])
    expect(await searchItemsByImageAnalysis('이미지설명')).toEqual([])
    expect(await searchItemsByImageAnalysis('')).toEqual([])
  })

  it('snippets such a card from the image, since its text holds only the link', async () => {
    const [row] = await searchItemsByImageAnalysis('대시보드')
    expect(toSearchItem(row, '대시보드').snippet).toBe('이미지 설명: 서버 대시보드 화면')
    const [byText] = await searchItemsByImageAnalysis('95%')
    expect(toSearchItem(byText, '95').snippet).toBe('이미지 텍스트: CPU 사용률 95%')
    expect(toSearchItem(row, '스크린').snippet).toBe('![화면](/attachments/2026-03/aaaaaaaaaaaaaaaa.png)')
  })
})

describe('searchItemsRanked', () => {
  const render = (hits: Awaited<ReturnType<typeof searchItemsRanked>>) => hits.map((hit) => `${hit.row.title}:${hit.matchTier}:${hit.rank}`)

  it('puts whole-word hits first, then sub-word hits by score, gram rank and recency', async () => {
    expect(render(await searchItemsRanked('회의록'))).toEqual([
      '주간 회의록:0:-1',
      '숨긴 회의록:0:-1',
      '회의실 예약:2:0',
      '의록:2:1',
      '할 일:2:0',
    ])
  })

  it('ranks an image-only hit as a direct hit of the middle tier', async () => {
    const [hit] = await searchItemsRanked('대시보드')
    expect(hit).toMatchObject({ row: { id: CARD.screenshot }, matchTier: 1, rank: -1, term: '대시보드' })
  })

  it('lists every card for a blank query', async () => {
    expect((await searchItemsRanked('  ')).map((hit) => hit.rank)).toEqual(new Array(14).fill(-1))
  })
})

describe('searchItemsFuzzy', () => {
  it('finds a title with one wrong character out of four and ignores one-character terms', async () => {
    expect((await searchItemsFuzzy(['배포 매모'])).map((hit) => [hit.row.id, hit.score])).toEqual([[CARD.deployMemo, 0.75]])
    expect(await searchItemsFuzzy(['배 ', ' '])).toEqual([])
  })
})

describe('searchFoldersByName and expandRelated', () => {
  it('finds user folders by name, never the system folder', async () => {
    expect(await searchFoldersByName('배포')).toEqual([{ id: FOLDER.deploys, name: '배포 기록' }])
    expect(await searchFoldersByName('업무 배포')).toEqual([
      { id: FOLDER.deploys, name: '배포 기록' },
      { id: FOLDER.work, name: '업무' },
    ])
    expect(await searchFoldersByName(' ')).toEqual([])
  })

  it('adds each linked card once with its relation, leaving out hidden and folder-information cards', async () => {
    const [minutes, deployMemo] = await Promise.all([searchItemsLike('주간 회의록'), searchItemsLike('서버 배포 절차')])
    const related = await expandRelated([...deployMemo, ...minutes])
    expect(related.map((item) => `${item.title} ${item.relation} ${item.related_to_title} (${item.project_name})`)).toEqual([
      '배포 후속 후속 배포 메모 (배포 기록)',
      '준비 선행 주간 회의록 (업무)',
    ])
    expect(await expandRelated([...deployMemo, ...minutes], 1)).toHaveLength(1)
    expect(await expandRelated([])).toEqual([])
  })
})
