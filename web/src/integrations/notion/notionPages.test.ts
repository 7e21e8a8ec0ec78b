import { afterEach, describe, expect, it, vi } from 'vitest'
import { getDb } from '../../data/db'
import { WAIT_LIMIT_MS } from '../../host/testing/waitLimit'
import { connectNotion, getNotionConnection, NotionAuthError } from './notionAuth'
import { getCachedNotionPage, invalidateNotionCache, listRecentNotionPages, onNotionDataChanged, resetNotionCacheForTests } from './notionPageCache'
import { connectNotionAndReset, disconnectNotionAndClear, fetchNotionPage, getNotionPage, searchNotionPages } from './notionPages'
import { fakePage, useNotionTestKit } from './testing/notionTestKit'

const t = useNotionTestKit()
const MINUTE = 60_000
const START = new Date(2026, 2, 7, 9, 0, 0).getTime()

const fetches = () => t.notion.toolCalls().filter((call) => call.name === 'notion-fetch')
const tableIds = async () => (await (await getDb()).select<{ page_id: string }>('SELECT page_id FROM notion_page_cache ORDER BY fetched_at')).map((row) => row.page_id)

async function connected(pages = [fakePage(1)]): Promise<void> {
  t.notion.pages = pages
  await connectNotion()
}

afterEach(() => vi.useRealTimers())

describe('getNotionPage and the page cache', () => {
  it.each([
    [29, 0],
    [31, 1],
  ])('a copy %i minutes old makes %i new requests', async (age, requests) => {
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(START)
    await connected()
    const first = await getNotionPage(fakePage(1).id)
    expect(first).toMatchObject({ title: '페이지 1', markdown: '# 페이지 1\n\n본문 1' })
    vi.setSystemTime(START + age * MINUTE)
    const cached = await getCachedNotionPage(fakePage(1).id)
    expect(cached?.fresh).toBe(age < 30)
    await getNotionPage(`https://www.notion.so/Page-${fakePage(1).id}`)
    expect(fetches()).toHaveLength(1 + requests)
  })

  it('returns a stale copy when the fetch fails on the network, but not after an authentication failure', async () => {
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(START)
    await connected()
    await getNotionPage(fakePage(1).id)
    vi.setSystemTime(START + 31 * MINUTE)
    await t.notion.close()
    await expect(getNotionPage(fakePage(1).id)).resolves.toMatchObject({ title: '페이지 1' })
    await (await getDb()).execute("UPDATE app_settings SET value = '' WHERE key = 'notion_tokens'")
    await expect(getNotionPage(fakePage(1).id)).rejects.toBeInstanceOf(NotionAuthError)
  })

  it('never hands back the old workspace’s stale copy when the connection changes during the fetch', async () => {
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(START)
    await connected()
    await getNotionPage(fakePage(1).id)
    vi.setSystemTime(START + 31 * MINUTE)
    const release = t.notion.holdToolCalls()
    const reading = getNotionPage(fakePage(1).id)
    await vi.waitFor(() => expect(fetches()).toHaveLength(2), { timeout: WAIT_LIMIT_MS })
    await invalidateNotionCache()
    release()
    await expect(reading).rejects.toThrow(new NotionAuthError('노션 연결이 변경되어 조회를 중단했습니다.'))
    expect(await tableIds()).toEqual([])
    expect(await getCachedNotionPage(fakePage(1).id)).toBeNull()
  })

  it('keeps the 50 latest pages: the 51st drops the first from the table and from memory', async () => {
    vi.useFakeTimers({ toFake: ['Date'] })
    const pages = Array.from({ length: 51 }, (_, i) => fakePage(i + 1))
    await connected(pages)
    for (const [i, page] of pages.entries()) {
      vi.setSystemTime(START + i * 1000)
      await fetchNotionPage(page.id)
    }
    const ids = await tableIds()
    expect(ids).toHaveLength(50)
    expect(ids).not.toContain(pages[0].id)
    expect(await getCachedNotionPage(pages[0].id)).toBeNull()
    expect(await getCachedNotionPage(pages[1].id)).not.toBeNull()
    const recent = await listRecentNotionPages(3)
    expect(recent.map((entry) => entry.id)).toEqual([pages[50].id, pages[49].id, pages[48].id])
  })

  it('reads a page kept in the table after a restart, with the fetch time of its row', async () => {
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(START)
    await connected()
    await fetchNotionPage(fakePage(1).id)
    const [row] = await (await getDb()).select<{ fetched_at: string }>('SELECT fetched_at FROM notion_page_cache')
    // A restart forgets the memory copy; the table stays.
    resetNotionCacheForTests()
    vi.setSystemTime(START + 10 * MINUTE)
    const cached = await getCachedNotionPage(`https://team.notion.site/View-${fakePage(1).id}`)
    expect(cached).toMatchObject({ fresh: true, page: { title: '페이지 1', url: `https://team.notion.site/View-${fakePage(1).id}` } })
    expect(row.fetched_at).toMatch(/^2026-03-07T09:00:00\.000000$/)
  })

  it.each(['', 'not a page', 'https://example.com/0123456789abcdef0123456789abcdef'])('refuses %j without a request', async (ref) => {
    await connected()
    await expect(getNotionPage(ref)).rejects.toThrow('노션 페이지 주소(또는 id)가 아닙니다.')
    expect(fetches()).toHaveLength(0)
  })
})

describe('searchNotionPages', () => {
  it('asks nothing for a blank query and keeps the first hits up to the limit', async () => {
    await connected([fakePage(1, { title: '회의 A' }), fakePage(2, { title: '회의 B' }), fakePage(3, { title: '기타' })])
    expect(await searchNotionPages('   ')).toEqual([])
    expect(t.notion.toolCalls()).toEqual([])
    const hits = await searchNotionPages(' 회의 ', 1)
    expect(hits.map((hit) => hit.title)).toEqual(['회의 A'])
    expect(t.notion.toolCalls()).toEqual([{ name: 'notion-search', args: { query: '회의', page_size: 1 } }])
  })
})

describe('connecting and disconnecting with reset', () => {
  it('empties the cache on connect and verifies the workspace name', async () => {
    await connected()
    await fetchNotionPage(fakePage(1).id)
    t.notion.workspaceName = '새 워크스페이스'
    await expect(connectNotionAndReset()).resolves.toBe('새 워크스페이스')
    expect(await tableIds()).toEqual([])
    expect(await getNotionConnection()).toEqual({ connected: true, workspaceName: '새 워크스페이스' })
    expect(t.notion.toolCalls().at(-1)).toEqual({ name: 'notion-fetch', args: { id: 'self' } })
  })

  it('empties the cache on disconnect and tells every listener, one failing listener included', async () => {
    await connected()
    await fetchNotionPage(fakePage(1).id)
    const heard: string[] = []
    onNotionDataChanged(() => {
      throw new Error('listener failure')
    })
    onNotionDataChanged(() => heard.push('second'))
    await disconnectNotionAndClear()
    expect(heard).toEqual(['second'])
    expect(await tableIds()).toEqual([])
    expect(await listRecentNotionPages()).toEqual([])
  })
})
