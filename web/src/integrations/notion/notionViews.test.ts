import { afterEach, describe, expect, it, vi } from 'vitest'
import { WAIT_LIMIT_MS } from '../../host/testing/waitLimit'
import { connectNotion, NotionAuthError } from './notionAuth'
import { toDashedUuid } from './notionIds'
import { invalidateNotionCache } from './notionPageCache'
import { fetchNotionPage } from './notionPages'
import { loadNotionView } from './notionViews'
import { ALL_VIEW, DATABASE_ID, fakeDatabase, OPEN_VIEW, useNotionTestKit } from './testing/notionTestKit'

const t = useNotionTestKit()
const MINUTE = 60_000

const calls = () => t.notion.toolCalls().filter((call) => call.args.id !== 'self')
const callText = () => calls().map((call) => (call.name === 'notion-fetch' ? `fetch ${String(call.args.id)}` : `query ${(call.args.data as { view_url: string }).view_url}`))
const viewUrl = (view: string) => `https://www.notion.so/${DATABASE_ID}?v=${view}`

async function openDatabase(database = fakeDatabase(), address = `https://www.notion.so/Tasks-${DATABASE_ID}`) {
  t.notion.databases = [database]
  await connectNotion()
  const page = await fetchNotionPage(address)
  expect(page.kind).toBe('database')
  return page
}

afterEach(() => vi.useRealTimers())

describe('loadNotionView', () => {
  it('resolves a full description without a further fetch and queries the first view', async () => {
    const page = await openDatabase()
    const { target, result } = await loadNotionView(page)
    expect(target).toMatchObject({ viewUrl: viewUrl(ALL_VIEW), columns: ['이름', '상태', '완료'], titleProperty: '이름' })
    expect(result.rows.map((row) => row.values)).toEqual([
      { 이름: '할 일 1', 상태: '진행 중', 완료: '☐' },
      { 이름: '할 일 2', 상태: '완료', 완료: '☑' },
      { 이름: '할 일 3', 상태: '진행 중', 완료: '☐' },
    ])
    expect(callText()).toEqual([`fetch https://www.notion.so/Tasks-${DATABASE_ID}`, `query ${viewUrl(ALL_VIEW)}`])
  })

  it.each([
    ['a view without its data source fetches the view once', { views: [{ id: OPEN_VIEW, name: '진행 중', dataSourceApart: true }] }, `fetch view://${toDashedUuid(OPEN_VIEW)}`],
    ['a data source without properties fetches its reference once', { schemaApart: true }, `fetch collection://${toDashedUuid('c3'.repeat(16))}`],
  ])('%s', async (_, fields, metadataFetch) => {
    const database = fakeDatabase(2, fields)
    const page = await openDatabase(database)
    const { target, result } = await loadNotionView(page)
    expect(target.dataSource.properties.map((property) => property.name)).toEqual(['이름', '상태', '완료'])
    expect(result.status).toBe('success')
    expect(callText().slice(1)).toEqual([metadataFetch, `query ${target.viewUrl}`])
  })

  it('resolves the stand-alone view of a link to a view the description does not list through the view’s metadata', async () => {
    const hidden = 'f4'.repeat(16)
    const database = fakeDatabase(3)
    database.views.push({ id: hidden, name: '숨은 뷰', where: { property: '상태', equals: '완료' }, unlisted: true })
    const page = await openDatabase(database, viewUrl(hidden))
    const { target, result } = await loadNotionView(page)
    expect(target.view).toMatchObject({ name: '숨은 뷰', url: viewUrl(hidden) })
    expect(result.rows.map((row) => row.values.이름)).toEqual(['할 일 2'])
    expect(callText().slice(1)).toEqual([`fetch view://${toDashedUuid(hidden)}`, `query ${viewUrl(hidden)}`])
  })

  it('keeps 100 of 150 rows and says that more exist', async () => {
    const page = await openDatabase(fakeDatabase(150))
    const { result } = await loadNotionView(page)
    expect([result.rows.length, result.hasMore, result.rows.at(-1)?.values.이름]).toEqual([100, true, '할 일 100'])
  })

  it('serves a view again from the cache, and asks again after a refresh or an invalidation', async () => {
    vi.useFakeTimers({ toFake: ['Date'] })
    const page = await openDatabase(fakeDatabase(2, { views: [{ id: OPEN_VIEW, name: '진행 중', dataSourceApart: true }] }))
    const queries = () => calls().length - 1
    await loadNotionView(page)
    await loadNotionView(page)
    expect(queries()).toBe(2)
    vi.setSystemTime(Date.now() + 29 * MINUTE)
    await loadNotionView(page)
    expect(queries()).toBe(2)
    await loadNotionView(page, undefined, true)
    expect(queries()).toBe(4)
    vi.setSystemTime(Date.now() + 31 * MINUTE)
    await loadNotionView(page)
    expect(queries()).toBe(6)
    await invalidateNotionCache()
    await loadNotionView(page)
    expect(queries()).toBe(8)
  })

  it('caches no unreadable rows answer', async () => {
    const page = await openDatabase()
    t.notion.queryAnswers = ['무엇인지 모를 답']
    expect((await loadNotionView(page)).result).toEqual({ status: 'unparsed', rows: [], hasMore: false, unparsed: '무엇인지 모를 답' })
    expect((await loadNotionView(page)).result.status).toBe('success')
  })

  it('fails and caches nothing when the connection changes during the query', async () => {
    const page = await openDatabase()
    const release = t.notion.holdToolCalls()
    const loading = loadNotionView(page)
    await vi.waitFor(() => expect(callText()).toHaveLength(2), { timeout: WAIT_LIMIT_MS })
    await invalidateNotionCache()
    release()
    await expect(loading).rejects.toThrow(new NotionAuthError('노션 연결이 변경되어 조회를 중단했습니다.'))
    await loadNotionView(page)
    expect(callText()).toHaveLength(3)
  })

  it('stops with an AbortError at its next step; the request already sent runs to its end', async () => {
    const page = await openDatabase()
    const before = new AbortController()
    before.abort()
    await expect(loadNotionView(page, undefined, false, before.signal)).rejects.toMatchObject({ name: 'AbortError', message: '뷰 조회가 취소되었습니다.' })
    expect(callText()).toHaveLength(1)

    const during = new AbortController()
    const release = t.notion.holdToolCalls()
    const loading = loadNotionView(page, undefined, false, during.signal)
    await vi.waitFor(() => expect(callText()).toHaveLength(2), { timeout: WAIT_LIMIT_MS })
    during.abort()
    release()
    await expect(loading).rejects.toMatchObject({ name: 'AbortError' })
    // The answer that arrived is still cached for the next load.
    await loadNotionView(page)
    expect(callText()).toHaveLength(2)
  })

  it.each([
    ['a page that is no database', { id: 'e'.repeat(32), kind: 'page' as const, title: 'x', url: 'https://www.notion.so/' + 'e'.repeat(32), markdown: '# x', lastEdited: '' }, '데이터베이스 정보를 해석하지 못했습니다. 새로고침해 주세요.'],
    ['a database without views', { id: DATABASE_ID, kind: 'database' as const, title: 'x', url: `https://www.notion.so/${DATABASE_ID}`, markdown: '[The title of this Database is: x', lastEdited: '' }, '데이터베이스의 뷰를 찾지 못했습니다. 노션에서 뷰 링크를 복사해 열어 주세요.'],
    ['a view without an address', { id: DATABASE_ID, kind: 'database' as const, title: 'x', url: `https://www.notion.so/${DATABASE_ID}`, markdown: '[The title of this Database is: x\n{"name":"v","dataSourceUrl":"collection://x"}', lastEdited: '' }, '뷰 주소를 해석하지 못했습니다. 노션에서 뷰 링크를 복사해 열어 주세요.'],
  ])('tells %s', async (_, page, message) => {
    await expect(loadNotionView(page)).rejects.toThrow(message)
  })
})
