import { describe, expect, it } from 'vitest'
import { api, type ItemObject } from './api'
import { createDraftSaver, storeItemDraft, type Draft } from './draftSaver'
import { useTestKit } from './testing/testKit'

const kit = useTestKit()

interface Editor {
  text: { title: string; content: string }
  adopted: [Draft, boolean][]
  saver: ReturnType<typeof createDraftSaver>
}

/// A card open in an editor that stores its drafts the way the board's controller does.
async function openCard(fields: { title: string; content: string }): Promise<{ card: ItemObject; editor: Editor }> {
  const folder = await api.createProject({ name: 'Work' })
  const card = await api.createProjectItem(folder.id, { kind: 'memo', ...fields })
  const editor: Editor = {
    text: { ...fields },
    adopted: [],
    saver: createDraftSaver(card, {
      fields: ['title', 'content'],
      delayMs: 800,
      current: () => editor.text,
      store: (draft, base) => storeItemDraft(card.id, draft, base),
      adoptStored(adopted, overrode) {
        Object.assign(editor.text, adopted)
        editor.adopted.push([adopted, overrode])
      },
    }),
  }
  return { card, editor }
}

const callsDuring = async (work: () => Promise<unknown>) => {
  const before = kit.bridge.calls.length
  await work()
  return kit.bridge.calls.slice(before).map((call) => call.cmd)
}

describe('saving a draft', () => {
  it('costs three round trips: one read that merges, the update and the file', async () => {
    const { card, editor } = await openCard({ title: 'Plan', content: 'old' })
    editor.text.content = 'new text'
    const calls = await callsDuring(() => editor.saver.saveNow())
    expect(calls).toHaveLength(3)
    expect(calls.filter((cmd) => cmd === 'vault_write')).toHaveLength(1)
    expect(await api.getProjectItem(card.id)).toMatchObject({ title: 'Plan', content: 'new text' })
    expect(editor.saver.hasPending()).toBe(false)
  })

  it.each([
    ['another field', { content: 'chat wrote this' }, { title: 'Typed', content: 'chat wrote this' }, [[{ content: 'chat wrote this' }, false]], 1],
    ['the same field', { title: 'Chat title' }, { title: 'Chat title', content: 'body' }, [[{ title: 'Chat title' }, true]], 0],
  ])('keeps a change to %s made elsewhere since the base, writing only what is left', async (_case, outside, expected, adopted, writes) => {
    const { card, editor } = await openCard({ title: 'Start', content: 'body' })
    editor.text.title = 'Typed'
    await api.updateProjectItem(card.id, outside)
    const calls = await callsDuring(() => editor.saver.saveNow())
    expect(calls.filter((cmd) => cmd === 'vault_write')).toHaveLength(writes)
    expect(await api.getProjectItem(card.id)).toMatchObject(expected)
    expect(editor.text).toEqual(expected)
    expect(editor.adopted).toEqual(adopted)
    expect(editor.saver.hasPending()).toBe(false)
  })

  it('takes a card deleted meanwhile as nothing left to save', async () => {
    const { card, editor } = await openCard({ title: 'Gone', content: '' })
    editor.text.title = 'Too late'
    await api.deleteProjectItem(card.id)
    await expect(editor.saver.saveNow()).resolves.toBe(true)
    await expect(api.getProjectItem(card.id)).rejects.toThrow(`Item ${card.id} not found`)
  })
})
