// @vitest-environment jsdom
import { act, renderHook, waitFor } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { api, type ProjectItems } from '../../data/api'
import { useTestKit } from '../../data/testing/testKit'
import { useWorkspaceData } from './useWorkspaceData'

vi.setConfig({ testTimeout: 30_000 })

useTestKit()

beforeEach(() => {
  localStorage.clear()
})

afterEach(() => {
  vi.restoreAllMocks()
})

describe('workspace data', () => {
  it('drops a late board answer for a folder the user has left', async () => {
    const slow = await api.createProject({ name: '느린' })
    const fast = await api.createProject({ name: '빠른' })
    await api.createProjectItem(slow.id, { title: 'slow card' })
    await api.createProjectItem(fast.id, { title: 'fast card' })
    localStorage.setItem('task_selected_project', String(fast.id))
    const real = api.getProjectItems
    let release: () => void = () => undefined
    let slowAnswer: Promise<unknown> = Promise.resolve()
    vi.spyOn(api, 'getProjectItems').mockImplementation((id: number): Promise<ProjectItems> => {
      if (id !== slow.id) return real(id)
      const answer = new Promise<void>((resolve) => (release = resolve)).then(() => real(id))
      slowAnswer = answer
      return answer
    })
    const { result } = renderHook(() => useWorkspaceData(() => undefined, true))
    await waitFor(() => expect(result.current.board?.folderId).toBe(fast.id), { timeout: 10_000 })
    act(() => result.current.select(slow.id))
    act(() => result.current.select(fast.id))
    await waitFor(() => expect(result.current.board?.items.map((item) => item.title)).toEqual(['fast card']))
    await act(async () => {
      release()
      await slowAnswer
    })
    expect(result.current.board?.items.map((item) => item.title)).toEqual(['fast card'])
    expect(result.current.board?.folderId).toBe(fast.id)
  })
})
