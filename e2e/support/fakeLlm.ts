// A fake LLM service on this machine for one test, closed after it.
import { startFakeLlmServer, type FakeLlmServer } from '../../fakes/index'

/** A Playwright fixture: `test.extend<{ llm: FakeLlmServer }>({ llm: fakeLlmFixture })`. */
export async function fakeLlmFixture({}, use: (llm: FakeLlmServer) => Promise<void>): Promise<void> {
  const llm = await startFakeLlmServer()
  await use(llm)
  await llm.close()
}
