// One fake LLM service under OpenAI's own host, with the test authority the shell is to trust.
import { createTestCa, startFakeLlmServer, type FakeLlmServer, type TestCa } from '../../fakes/index'

export interface OpenAiFake {
  ca: TestCa
  llm: FakeLlmServer
}

/// A Playwright fixture: the fake for one test, closed after it.
export async function openAiFakeFixture({}, use: (fake: OpenAiFake) => Promise<void>): Promise<void> {
  const ca = createTestCa()
  const llm = await startFakeLlmServer({ ca })
  await use({ ca, llm })
  await llm.close()
  ca.dispose()
}
