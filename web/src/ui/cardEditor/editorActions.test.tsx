// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react'
import { EditorSelection } from '@codemirror/state'
import { EditorView } from '@codemirror/view'
import { useState } from 'react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { connectNoteGeneration } from '../../ai/noteGeneration/connectNoteGeneration'
import { useFakeUtilityAi } from '../../ai/testing/fakeUtilityAi'
import { api, type ItemInput } from '../../data/api'
import { googleCalendar, type GoogleEventDraft } from '../../data/ports/googleCalendar'
import { useTestKit } from '../../data/testing/testKit'
import '../testing/jsdomLayout'
import { eventually } from '../testing/eventually'
import { settle } from '../testing/mount'
import { BoardItemEditor } from './BoardItemEditor'
import { SELECTION_AMBIGUOUS } from './replaceCapturedRange'

vi.setConfig({ testTimeout: 30_000 })

const ai = useFakeUtilityAi(useTestKit())
let drafts: GoogleEventDraft[]
let failingDraft: string | null
let restorePorts: (() => void)[]

beforeEach(async () => {
  drafts = []
  failingDraft = null
  restorePorts = [connectNoteGeneration()]
  restorePorts.push(googleCalendar.provide({
    ...googleCalendar.current,
    getGoogleConnection: async () => ({ connected: true, email: 'me@example.com' }),
    async createEvent(draft) {
      if (draft.title === failingDraft) throw new Error('Google Calendar API error 403')
      drafts.push(draft)
    },
  }))
})
afterEach(async () => {
  cleanup()
  await settle()
  restorePorts.reverse().forEach((restore) => restore())
})

async function openMemo(input: ItemInput) {
  const folder = await api.createProject({ name: '회의' })
  const item = await api.createProjectItem(folder.id, { kind: 'memo', ...input })
  function Board() {
    const [current, setCurrent] = useState(item)
    return (
      <div className="task-view">
        <BoardItemEditor
          item={current}
          rect={{ x: 0, y: 0, w: 448, h: 504 }}
          onPatchItem={async (id, patch) => {
            const saved = await api.updateProjectItem(id, patch)
            setCurrent(saved)
            return saved
          }}
          onSaveDraft={async (id, draft, base) => {
            const saved = await api.updateProjectItem(id, draft, base)
            setCurrent(saved)
            return saved
          }}
          onClose={() => undefined}
        />
      </div>
    )
  }
  render(<Board />)
  await settle()
  return item
}

const button = (name: string) => screen.getByRole('button', { name })
const bodyView = () => EditorView.findFromDOM(document.querySelector<HTMLElement>('.cm-editor')!)!
const errorLine = () => document.querySelector('.board-editor-upload-error')?.textContent ?? ''
const eventTitles = () => [...document.querySelectorAll<HTMLInputElement>('.event-gen-item input[aria-label="제목"]')].map((input) => input.value)
const eventsAnswer = (...titles: string[]) =>
  JSON.stringify({ found: true, events: titles.map((title, n) => ({ title, date: '2026-03-05', start: `1${n}:00`, end: null, location: '' })) })

describe('calendar events from a memo', () => {
  it('shows only the latest request and registers until the first failure, listing the rest', async () => {
    await openMemo({ title: '주간 회의', content: '목요일 10시 킥오프, 11시 리뷰, 12시 점심' })
    ai.fake().script({}, { content: eventsAnswer('첫 요청 일정') })
    const openFirst = ai.fake().gate.hold()
    await act(async () => fireEvent.click(button('일정')))
    await eventually('the first extraction to reach the AI', () => ai.fake().chats.length === 1)
    ai.fake().script({}, { content: eventsAnswer('킥오프', '리뷰', '점심') })
    const openSecond = ai.fake().gate.hold()
    await act(async () => fireEvent.click(button('일정')))
    await eventually('the second extraction to reach the AI', () => ai.fake().chats.length === 2)
    openSecond()
    await eventually('the second answer in the preview', () => expect(eventTitles()).toEqual(['킥오프', '리뷰', '점심']))
    openFirst()
    await eventually('the first answer to arrive', async () => {
      await settle()
      return ai.fake().server.requests.filter((request) => request.path.endsWith('/chat/completions')).length === 2
    })
    await settle()
    expect(eventTitles()).toEqual(['킥오프', '리뷰', '점심'])

    failingDraft = '리뷰'
    await act(async () => fireEvent.click(button('등록 3건')))
    await eventually('the failure in the preview', () => expect(document.querySelector('.todo-gen-error')?.textContent).toBe('Google Calendar API error 403'))
    expect(eventTitles()).toEqual(['리뷰', '점심'])
    expect(drafts).toEqual([{ title: '킥오프', start: '2026-03-05T10:00', end: '2026-03-05T11:00', timeZone: expect.any(String) }])

    failingDraft = null
    await act(async () => fireEvent.click(button('등록 2건')))
    await eventually('the dialog to close with its notice', () => document.querySelector('.board-editor-notice')?.textContent === '일정 2건 등록')
    expect(document.querySelector('.event-gen-modal')).toBeNull()
    expect(drafts.map((draft) => draft.title)).toEqual(['킥오프', '리뷰', '점심'])
  })

  it.each([
    ['a blank body', '   ', true, '본문이 비어 있습니다'],
    ['no Google connection', '내일 회의', false, '구글 캘린더를 연결하세요 (통합 페이지)'],
  ])('refuses %s before asking the AI', async (_name, content, connected, message) => {
    restorePorts.push(googleCalendar.provide({ ...googleCalendar.current, getGoogleConnection: async () => ({ connected, email: '' }) }))
    await openMemo({ title: 't', content })
    await act(async () => fireEvent.click(button('일정')))
    await eventually('the refusal', () => errorLine() === message)
    expect(ai.fake().chats).toEqual([])
  })
})

describe('organising', () => {
  it('starts at once without presets and applies the generated title with the organised body', async () => {
    const item = await openMemo({ title: '', content: '회의 메모 원문' })
    ai.fake().script({ systemPrefix: '너는 급하게' }, { content: '## 결정\n- 배포' })
    ai.fake().script({ systemPrefix: '너는 메모의 제목' }, { content: '"배포 결정"' })
    await act(async () => fireEvent.click(button('요약')))
    await eventually('the preview', () => screen.getByText('AI 정리 미리보기'))
    expect(document.querySelector<HTMLInputElement>('.meeting-organize-modal input')!.value).toBe('배포 결정')
    await act(async () => fireEvent.click(button('적용')))
    await eventually('the organised memo stored', async () => expect(await api.getProjectItem(item.id)).toMatchObject({ title: '배포 결정', content: '## 결정\n- 배포' }))
  })

  it('refuses a selection whose text now occurs twice, asking to select again', async () => {
    const item = await openMemo({ title: '메모', content: '앞 문단\n정리할 부분\n뒤 문단' })
    ai.fake().script({ systemPrefix: '너는 급하게' }, { content: '정리됨' })
    const view = bodyView()
    act(() => view.dispatch({ selection: EditorSelection.range(5, 11) }))
    await act(async () => fireEvent.contextMenu(view.contentDOM, { clientX: 40, clientY: 40 }))
    const openRequest = ai.fake().gate.hold()
    await act(async () => fireEvent.click(button('AI 요정')))
    await eventually('the selection sent', () => ai.fake().chats.length === 1)
    expect(ai.fake().chats[0].body.messages[1].content).toBe('다음 메모를 정리해줘:\n\n정리할 부분')
    // The user edits meanwhile: the selected text now stands twice and away from its range.
    act(() => view.dispatch({ changes: { from: 0, insert: '정리할 부분 ' } }))
    openRequest()
    await eventually('the preview', () => screen.getByText('AI 정리 미리보기'))
    expect(document.querySelector('.meeting-organize-modal input')).toBeNull()
    await act(async () => fireEvent.click(button('적용')))
    expect(errorLine()).toBe(SELECTION_AMBIGUOUS)
    expect(view.state.doc.toString()).toBe('정리할 부분 앞 문단\n정리할 부분\n뒤 문단')
    await settle()
    expect((await api.getProjectItem(item.id)).content).not.toContain('정리됨')
  })
})

describe('AI title', () => {
  it('names a blank memo its problem and titles a written one from its current body', async () => {
    await openMemo({ title: '', content: '' })
    await act(async () => fireEvent.click(screen.getByTitle('제목 자동 생성')))
    expect(errorLine()).toBe('메모 내용이 없습니다')
    cleanup()
    await openMemo({ title: '', content: '3월 배포 점검' })
    ai.fake().script({}, { content: '「배포 점검」\n설명' })
    await act(async () => fireEvent.click(screen.getByTitle('제목 자동 생성')))
    await eventually('the title', () => expect(document.querySelector<HTMLInputElement>('.task-detail-title')!.value).toBe('배포 점검'))
    expect(ai.fake().chats[0].body.messages[1].content).toBe('다음 내용의 제목을 지어줘:\n\n3월 배포 점검')
  })
})

describe('printing', () => {
  it('prints the typed title and body from a print area that is gone afterwards', async () => {
    await openMemo({ title: '저장된 제목', content: '**굵게** 본문' })
    await act(async () => fireEvent.change(document.querySelector('.task-detail-title')!, { target: { value: '  인쇄할 제목 ' } }))
    const printed: string[] = []
    const print = vi.spyOn(window, 'print').mockImplementation(() => {
      printed.push(document.querySelector('.note-print-area')?.innerHTML ?? '(none)')
    })
    try {
      await act(async () => fireEvent.click(screen.getByTitle('복사/검색/이미지/인쇄')))
      await act(async () => fireEvent.click(button('인쇄')))
      await eventually('the print dialog', () => printed.length === 1)
      expect(printed[0]).toContain('<h1>인쇄할 제목</h1>')
      expect(printed[0]).toContain('<strong>굵게</strong> 본문')
      expect(document.querySelector('.note-print-area')).toBeNull()
      expect(document.querySelector('.board-head-menu')).toBeNull()
    } finally {
      print.mockRestore()
    }
  })
})
