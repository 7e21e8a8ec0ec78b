/// The share views' test setup: a fake share server as the company server, 'kim' signed in with a
/// token it accepts, and an empty share state around every test.
import { cleanup } from '@testing-library/react'
import { afterEach, beforeEach } from 'vitest'
import { makeJwt } from '@fakes/fakeCompany'
import { startFakeShareServer, type FakeShareServer } from '@fakes/fakeShareServer'
import { updateAppSettings } from '../../data/settings/settingsStore'
import { clearSentShares } from '../../data/share/shareState'
import type { TestKit } from '../../data/testing/testKit'
import { installFakeHttp } from '../../host/testing/fakeHttp'
import { provideCompanySession } from '../../integrations/company/provideCompanySession'

export interface ShareFixture {
  readonly server: FakeShareServer
  /// Answers whose bodies the page has read to the end: the signal that an answer has arrived.
  readonly answersRead: number
}

export function useShareFixture(kit: TestKit): ShareFixture {
  let server: FakeShareServer
  let answersRead = 0
  let removeSession: () => void = () => undefined
  beforeEach(async () => {
    server = await startFakeShareServer()
    answersRead = 0
    installFakeHttp({
      ...kit.bridge,
      handle: (cmd, handler) =>
        kit.bridge.handle(cmd, async (payload, call) => {
          const answer = await handler(payload, call)
          if (cmd === 'plugin:http|fetch_read_body' && (answer as Uint8Array).length === 1) answersRead++
          return answer
        }),
    })
    removeSession = provideCompanySession()
    const token = makeJwt({ sub: 'kim', exp: 4_000_000_000 })
    await updateAppSettings({ server_url: server.server.origin, qor_login_id: 'kim', qor_auth_token: token })
    clearSentShares()
  })
  afterEach(async () => {
    cleanup()
    clearSentShares()
    removeSession()
    await server.server.close()
  })
  return {
    get server() {
      return server
    },
    get answersRead() {
      return answersRead
    },
  }
}
