/// A page test's Google: the fake Google server behind the shell's HTTP plugin, the loopback
/// listener and the opener played by the test, and the fake client in the settings.
import { afterEach, beforeEach } from 'vitest'
import { startFakeGoogle, type FakeGoogle } from '@fakes/fakeGoogle'
import { updateAppSettings } from '../../../data/settings/settingsStore'
import { useTestKit, type TestKit } from '../../../data/testing/testKit'
import { installFakeHttp, type FakeHttp } from '../../../host/testing/fakeHttp'
import { resetCalendarCacheForTests } from '../calendarCache'
import { connectGoogle, resetGoogleAuthForTests } from '../googleAuth'

export interface GoogleTestKit {
  kit: TestKit
  google: FakeGoogle
  http: FakeHttp
  /// The addresses the app opened in the browser, in order.
  opened: string[]
  /// The states the page handed to the listener, in order.
  listenerStates: string[]
  /// What the browser does with an opened authorisation address; by default the user consents.
  browser: (url: string) => void
  /// Connects as the fake's account; gives the address connectGoogle resolved to.
  connect(): Promise<string>
}

/// The redirect address's query as the shell's listener hands it to the page.
export function callbackOf(redirect: string): { code: string | null; state: string | null; error: string | null } {
  const query = new URL(redirect).searchParams
  return { code: query.get('code'), state: query.get('state'), error: query.get('error') }
}

/// A fresh fake Google for each test of the file, with the settings' client set to the fake's.
export function useGoogleTestKit(): GoogleTestKit {
  const kit = useTestKit()
  const current = {} as GoogleTestKit
  beforeEach(async () => {
    resetGoogleAuthForTests()
    resetCalendarCacheForTests()
    const google = await startFakeGoogle()
    Object.assign(current, { kit, google, opened: [], listenerStates: [] })
    current.http = installFakeHttp(kit.bridge, google.redirects)
    current.browser = (url) => kit.bridge.emitFromShell('oauth-loopback-callback', callbackOf(google.authorize(url)))
    current.connect = () => connectGoogle()
    kit.bridge.handle('oauth_loopback_start', (payload) => {
      current.listenerStates.push((payload as { state: string }).state)
      return 41234
    })
    kit.bridge.handle('plugin:opener|open_url', (payload) => {
      const url = (payload as { url: string }).url
      current.opened.push(url)
      current.browser(url)
      return null
    })
    await updateAppSettings({ google_client_id: google.clientId, google_client_secret: google.clientSecret })
  })
  afterEach(async () => {
    await current.google.close()
  })
  return current
}
