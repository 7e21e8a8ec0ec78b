/// A page test's Notion: the fake Notion server behind the shell's HTTP plugin, with the loopback
/// listener and the browser played by the test.
import { afterEach, beforeEach } from 'vitest'
import { startFakeNotion, type FakeNotion, type FakeNotionPage } from '../../../../../e2e/fakes/fakeNotion'
import { useTestKit, type TestKit } from '../../../data/testing/testKit'
import { installFakeHttp, type FakeHttp } from '../../../host/testing/fakeHttp'
import { callbackOf } from '../../google/testing/googleTestKit'
import { resetNotionAuthForTests } from '../notionAuth'
import { resetNotionMcpForTests } from '../notionMcp'
import { resetNotionCacheForTests } from '../notionPageCache'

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

/// A fresh fake Notion for each test of the file.
export function useNotionTestKit(): NotionTestKit {
  const kit = useTestKit()
  const current = {} as NotionTestKit
  beforeEach(async () => {
    resetNotionAuthForTests()
    resetNotionMcpForTests()
    resetNotionCacheForTests()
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
