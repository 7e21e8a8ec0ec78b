// The chat's model pointed at a fake server, as a browser test sets it up before the page starts.
import type { FakeLlmServer } from '../../fakes/index'
import { expect, type RunningShell } from './shell'

const DB = 'sqlite:lumora-note.db'

/** Points the chat profile at the fake server before the page first reads the settings. */
export async function connectChat(shell: RunningShell, llm: FakeLlmServer): Promise<void> {
  await shell.invoke('plugin:sql|load', { db: DB })
  for (const [key, value] of [['ai_chat_api_url', llm.address], ['ai_chat_model', 'fake/small']]) {
    const { status } = await shell.invoke('plugin:sql|execute', {
      db: DB,
      query: "INSERT OR REPLACE INTO app_settings (key, value, updated_at) VALUES (?, ?, datetime('now'))",
      values: [key, value],
    })
    expect(status).toBe(200)
  }
}
