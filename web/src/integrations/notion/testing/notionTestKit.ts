/// A page test's Notion: the fake Notion server behind the shell's HTTP plugin, with the loopback
/// listener and the browser played by the test.
import { afterEach, beforeEach } from 'vitest'
import { startFakeNotion, type FakeNotion, type FakeNotionPage } from '@fakes/fakeNotion'
import type { FakeNotionDatabase } from '@fakes/fakeNotionDatabase'
import { useTestKit, type TestKit } from '../../../data/testing/testKit'
import { installFakeHttp, type FakeHttp } from '../../../host/testing/fakeHttp'
import { callbackOf } from '../../google/testing/googleTestKit'
import { resetNotionAuthForTests } from '../notionAuth'
import { resetNotionMcpForTests } from '../notionMcp'
import { resetNotionCacheForTests } from '../notionPageCache'
import { resetNotionViewCachesForTests } from '../notionViewCache'

export interface NotionTestKit {
  kit: TestKit
  notion: FakeNotion
  http: FakeHttp
  /// The addresses the app opened in the browser, in order.
  opened: string[]
  /// What the browser does with an opened authorisation address; by default the user consents.
  browser: (url: string) => Promise<void>
}

/// A page of the fake workspace; the id is made from `n`.
export function fakePage(n: number, fields: Partial<FakeNotionPage> = {}): FakeNotionPage {
  return { id: n.toString(16).padStart(32, 'a'), title: `페이지 ${n}`, markdown: `# 페이지 ${n}\n\n본문 ${n}`, ...fields }
}

export const DATABASE_ID = 'db'.repeat(16)
export const ALL_VIEW = 'a1'.repeat(16)
export const OPEN_VIEW = 'b2'.repeat(16)

/// A task database of `rows` rows (odd ones done) with the views "전체" and "진행 중" (the open
/// rows, with the status column only).
export function fakeDatabase(rows = 3, fields: Partial<FakeNotionDatabase> = {}): FakeNotionDatabase {
  return {
    id: DATABASE_ID,
    title: '팀 할 일',
    dataSource: {
      id: 'c3'.repeat(16),
      name: '할 일',
      schema: {
        이름: { name: '이름', type: 'title' },
        상태: { name: '상태', type: 'status', status: { options: [{ name: '진행 중', color: 'blue' }, { name: '완료', color: 'green' }] } },
        완료: { name: '완료', type: 'checkbox' },
      },
    },
    views: [
      { id: ALL_VIEW, name: '전체' },
      { id: OPEN_VIEW, name: '진행 중', displayProperties: ['상태'], where: { property: '상태', equals: '진행 중' } },
    ],
    rows: Array.from({ length: rows }, (_, i) => ({
      이름: `할 일 ${i + 1}`,
      상태: i % 2 ? '완료' : '진행 중',
      완료: i % 2 ? '__YES__' : '__NO__',
      url: `https://www.notion.so/${(i + 1).toString(16).padStart(32, 'e')}`,
    })),
    ...fields,
  }
}

/// A fresh fake Notion for each test of the file.
export function useNotionTestKit(): NotionTestKit {
  const kit = useTestKit()
  const current = {} as NotionTestKit
  beforeEach(async () => {
    resetNotionAuthForTests()
    resetNotionMcpForTests()
    resetNotionCacheForTests()
    resetNotionViewCachesForTests()
    const notion = await startFakeNotion()
    Object.assign(current, { kit, notion, opened: [] })
    current.http = installFakeHttp(kit.bridge, notion.redirects)
    current.browser = async (url) => kit.bridge.emitFromShell('oauth-loopback-callback', callbackOf(await notion.visitAuthorize(url)))
    kit.bridge.handle('oauth_loopback_start', () => 41235)
    kit.bridge.handle('plugin:opener|open_url', (payload) => {
      const url = (payload as { url: string }).url
      current.opened.push(url)
      void current.browser(url)
      return null
    })
  })
  afterEach(async () => {
    await current.notion.close()
  })
  return current
}
