// @vitest-environment jsdom
import { act, fireEvent, render, screen } from '@testing-library/react'
import { expect, it, vi } from 'vitest'
import { api } from '../../data/api'
import '../testing/jsdomLayout'
import { withWorkspaceTestKit } from '../testing/workspaceTestKit'
import { TaskView } from './TaskView'

vi.setConfig({ testTimeout: 30_000 })

// The home's calendar meets a stored value it cannot draw.
vi.mock('../home/HomeDashboard', () => ({
  HomeDashboard: () => {
    throw new TypeError("Cannot read properties of undefined (reading 'map')")
  },
}))

withWorkspaceTestKit()

it('a home that fails to render shows the fault in its place while the sidebar and board keep working', async () => {
  const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined)
  render(<TaskView />)
  const fault = await screen.findByRole('alert')
  expect(fault.textContent).toContain("이 영역을 표시하지 못했습니다: Cannot read properties of undefined (reading 'map')")

  const input = screen.getByPlaceholderText('새 폴더...')
  fireEvent.change(input, { target: { value: '회의' } })
  await act(async () => fireEvent.keyDown(input, { key: 'Enter' }))
  await screen.findByTitle('클릭하여 이름 수정')
  expect((await api.getProjects()).projects.map((folder) => folder.name)).toEqual(['회의'])
  errors.mockRestore()
})
