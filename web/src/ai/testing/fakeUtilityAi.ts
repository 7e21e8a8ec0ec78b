/// The utility AI profile pointed at a fresh fake LLM service for each test. Not for the page bundle.
import { afterEach, beforeEach } from 'vitest'
import { startFakeLlmServer, type FakeLlmServer } from '@fakes/fakeLlmServer'
import { updateAppSettings } from '../../data/settings/settingsStore'
import type { TestKit } from '../../data/testing/testKit'
import { installFakeHttp } from '../../host/testing/fakeHttp'

/// Call at the top of a test file after `useTestKit`; `fake()` is the current test's service.
export function useFakeUtilityAi(kit: TestKit, redirects: Record<string, string> = {}): { fake(): FakeLlmServer } {
  let fake: FakeLlmServer
  beforeEach(async () => {
    fake = await startFakeLlmServer()
    installFakeHttp(kit.bridge, redirects)
    await updateAppSettings({ ai_util_api_url: fake.address, ai_util_api_key: 'sk-test', ai_util_model: 'fake/small' })
  })
  afterEach(async () => {
    await fake.close()
  })
  return { fake: () => fake }
}
