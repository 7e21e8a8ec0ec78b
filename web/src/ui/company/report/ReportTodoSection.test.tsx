// @vitest-environment jsdom
import { cleanup, render, screen } from '@testing-library/react'
import { afterEach, expect, it, vi } from 'vitest'
import { useTestKit } from '../../../data/testing/testKit'
import { ReportTodoSection } from './ReportTodoSection'

vi.setConfig({ testTimeout: 30_000 })
const kit = useTestKit()
afterEach(cleanup)

it.each([
  ['only Google fails', false, ['구글 할일: 구글 계정이 연결되어 있지 않습니다. 구글연동 탭에서 연결하세요.'], '조회에 성공한 할일 중 오늘 완료한 항목이 없습니다.'],
  ['both sources fail', true, ['구글 할일: 구글 계정이 연결되어 있지 않습니다. 구글연동 탭에서 연결하세요.', '앱 할일: no such table: project_items'], null],
])('%s: one error line per source, and the empty text only while one answered', async (_, appFails, lines, empty) => {
  if (appFails) {
    kit.bridge.handle('plugin:sql|select', (payload) => {
      if ((payload as { query: string }).query.includes('project_items')) throw 'no such table: project_items'
      return kit.sql.invoke('plugin:sql|select', payload as Record<string, unknown>)
    })
  }
  render(<ReportTodoSection />)
  await screen.findByText(lines[0])
  expect(screen.getAllByRole('alert').map((line) => line.textContent)).toEqual(lines)
  if (empty) screen.getByText(empty)
  else expect(screen.queryByText(/완료한 (할 일이|항목이) 없습니다/)).toBeNull()
})
