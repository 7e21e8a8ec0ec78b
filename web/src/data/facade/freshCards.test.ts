// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest'
import { api } from '../api'
import { useTestKit } from '../testing/testKit'
import { discardLeftFreshCards, forgetFreshCard, hasLeftFreshCards, rememberFreshCard } from './freshCards'

useTestKit()

beforeEach(() => localStorage.clear())

describe('new cards left by a closed page', () => {
  it('deletes those still blank and keeps those typed into, edited since or taken over by another card', async () => {
    const folder = await api.createProject({ name: '하나' })
    const blankMemo = await api.createProjectItem(folder.id, { kind: 'memo', title: '' })
    const blankTodo = await api.createProjectItem(folder.id, { kind: 'todo', title: '  ' })
    const titled = await api.createProjectItem(folder.id, { kind: 'memo', title: '' })
    const otherUid = await api.createProjectItem(folder.id, { kind: 'memo', title: '' })
    for (const card of [blankMemo, blankTodo, titled]) rememberFreshCard(card)
    rememberFreshCard({ id: otherUid.id, uid: 'someone-else' })
    rememberFreshCard({ id: 9999, uid: 'gone' })
    await api.updateProjectItem(titled.id, { content: '본문' })

    expect(hasLeftFreshCards()).toBe(true)
    await discardLeftFreshCards()

    const left = (await api.getProjectItems(folder.id)).items.map((item) => item.id)
    expect(left.sort()).toEqual([titled.id, otherUid.id].sort())
    expect(hasLeftFreshCards()).toBe(false)
  })

  it('forgets a card whose editor closed', async () => {
    const folder = await api.createProject({ name: '둘' })
    const card = await api.createProjectItem(folder.id, { kind: 'memo', title: '' })
    rememberFreshCard(card)
    forgetFreshCard(card.id)
    expect(hasLeftFreshCards()).toBe(false)
    await discardLeftFreshCards()
    expect((await api.getProjectItems(folder.id)).items).toHaveLength(1)
  })
})
