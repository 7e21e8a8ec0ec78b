import { describe, expect, it } from 'vitest'
import { api } from '../api'
import { useTestKit } from '../testing/testKit'

useTestKit()

describe('createChatItem', () => {
  it('cuts the title to 80 characters and the content to 20,000', async () => {
    const folder = await api.createProject({ name: 'AI 메모', parent_id: null })
    const item = await api.createChatItem(folder.id, 'memo', `  ${'t'.repeat(90)} `, 'c'.repeat(20_050))
    const stored = await api.getProjectItem(item.id)
    expect(stored.title).toBe('t'.repeat(80))
    expect(stored.content).toHaveLength(20_000)
    expect(stored.project_id).toBe(folder.id)
  })
})
