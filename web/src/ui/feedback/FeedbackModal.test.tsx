// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { startFakeServer, type FakeServer } from '@fakes'
import { updateAppSettings } from '../../data/settings/settingsStore'
import { useTestKit } from '../../data/testing/testKit'
import { installFakeHttp, type FakeHttp } from '../../host/testing/fakeHttp'
import { eventually } from '../testing/eventually'
import { FeedbackModal } from './FeedbackModal'
import { FEEDBACK_CONNECT_TIMEOUT_MS, platformFromUserAgent } from './sendFeedback'

// A build without a server of its own, so that an empty setting leaves no address at all.
vi.mock('../../host/buildConfig', async (importOriginal) => ({ ...(await importOriginal<object>()), BUILTIN_SERVER_URL: '' }))
vi.setConfig({ testTimeout: 30_000 })

const kit = useTestKit()
let server: FakeServer
let http: FakeHttp

const textArea = () => screen.getByLabelText<HTMLTextAreaElement>('요청 내용')
const sendButton = () => screen.getByRole<HTMLButtonElement>('button', { name: '보내기' })
const type = (value: string) => fireEvent.change(textArea(), { target: { value } })
const errorLine = () => document.querySelector('.feedback-error')?.textContent ?? null
const feedbackRequests = () => server.requests.filter((request) => request.path === '/api/feedback')

function answerWith(...statuses: number[]) {
  server.on('POST', '/api/feedback', (_, response) => {
    response.writeHead(statuses.length > 1 ? statuses.shift()! : statuses[0], { 'Content-Type': 'application/json' })
    response.end('{}')
  })
}

beforeEach(async () => {
  server = await startFakeServer()
  http = installFakeHttp(kit.bridge)
  kit.bridge.handle('plugin:app|version', () => '1.5.2')
  await updateAppSettings({ server_url: server.origin })
})
afterEach(async () => {
  cleanup()
  await server.close()
})

describe('sending a request', () => {
  it('posts the trimmed text with version and platform, then thanks and closes itself', async () => {
    answerWith(200)
    const onClose = vi.fn()
    render(<FeedbackModal onClose={onClose} />)
    expect(document.activeElement).toBe(textArea())
    type('  카드에 태그를 붙이고 싶어요  ')
    expect(document.querySelector('.feedback-count')!.textContent).toBe('19/5000')
    fireEvent.click(sendButton())
    await screen.findByText('전송되었습니다. 소중한 의견 감사합니다!', undefined, { timeout: 10_000 })

    expect(feedbackRequests()).toHaveLength(1)
    const [request] = feedbackRequests()
    expect(request.method).toBe('POST')
    expect(request.headers['content-type']).toBe('application/json')
    expect(JSON.parse(request.body.toString('utf8'))).toEqual({ content: '카드에 태그를 붙이고 싶어요', version: '1.5.2', platform: 'Linux' })
    expect(http.requests[0].connectTimeout).toBe(FEEDBACK_CONNECT_TIMEOUT_MS)
    expect(screen.queryByRole('button', { name: '화면 영역 이름 찾기' })).toBeNull()
    await eventually('the dialog closing itself after the thanks', () => expect(onClose).toHaveBeenCalledTimes(1))
  })

  it('keeps the text after a 429 with the rate message, and sends it again', async () => {
    answerWith(429, 200)
    render(<FeedbackModal onClose={() => undefined} />)
    type('검색 결과가 이상해요')
    fireEvent.click(sendButton())
    await eventually('the rate message', () => expect(errorLine()).toBe('요청이 너무 잦습니다. 잠시 후 다시 시도해주세요.'))
    expect(textArea().value).toBe('검색 결과가 이상해요')
    fireEvent.click(sendButton())
    await screen.findByText('전송되었습니다. 소중한 의견 감사합니다!', undefined, { timeout: 10_000 })
    expect(feedbackRequests()).toHaveLength(2)
  })

  it('names the status of any other failure and of an unreachable server', async () => {
    answerWith(500)
    render(<FeedbackModal onClose={() => undefined} />)
    type('요청')
    fireEvent.click(sendButton())
    await eventually('the failure message', () => expect(errorLine()).toBe('전송에 실패했습니다 (HTTP 500)'))

    await server.close()
    fireEvent.click(sendButton())
    await eventually('the transport error', () => expect(errorLine()).toMatch(/^error sending request/))
    expect(sendButton().disabled).toBe(false)
  })

  it('sends nothing without a server address or with blank text', async () => {
    answerWith(200)
    await updateAppSettings({ server_url: '' })
    render(<FeedbackModal onClose={() => undefined} />)
    type('   ')
    expect(sendButton().disabled).toBe(true)
    type('요청')
    fireEvent.click(sendButton())
    await eventually('the address message', () => expect(errorLine()).toBe('서버 설정에서 서버 주소를 입력하세요'))
    expect(server.requests).toHaveLength(0)
  })

  it('keeps 5,000 characters of a longer paste', async () => {
    render(<FeedbackModal onClose={() => undefined} />)
    type('가'.repeat(6_000))
    expect(textArea().value).toHaveLength(5_000)
    expect(document.querySelector('.feedback-count')!.textContent).toBe('5000/5000')
  })
})

it.each([
  ['Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36', 'Android'],
  ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)', 'iOS'],
  ['Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X)', 'iOS'],
  ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15', 'macOS'],
  ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36', 'Windows'],
  ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)', 'Linux'],
  ['', 'Linux'],
])('the platform of %j is %s', (agent, platform) => {
  expect(platformFromUserAgent(agent)).toBe(platform)
})

describe('naming screen areas', () => {
  let pointed: Element
  beforeEach(() => {
    document.body.insertAdjacentHTML('afterbegin', '<div class="board-wrap"><div class="board-card memo"><span class="board-card-title">회의</span></div></div>')
    pointed = document.querySelector('.board-card-title')!
    // jsdom lays nothing out: the point always finds `pointed`, the overlay's own layers first.
    Object.defineProperty(document, 'elementsFromPoint', {
      configurable: true,
      value: () => [...document.querySelectorAll('.ui-inspector-overlay, .ui-inspector-hint'), pointed],
    })
    // The next display frame comes at once, so a move is resolved before the test looks.
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation((callback) => {
      callback(0)
      return 1
    })
  })
  afterEach(() => {
    vi.restoreAllMocks()
    delete (document as { elementsFromPoint?: unknown }).elementsFromPoint
    document.querySelector('.board-wrap')?.remove()
  })

  const overlay = () => document.querySelector<HTMLElement>('.ui-inspector-overlay')
  const point = () => act(async () => fireEvent.pointerMove(overlay()!, { clientX: 10, clientY: 10 }))

  it('inserts each picked path at the caret, hidden meanwhile, and focuses the form when done', async () => {
    const onClose = vi.fn()
    render(<FeedbackModal onClose={onClose} />)
    type('앞 뒤')
    textArea().setSelectionRange(2, 2)
    fireEvent.click(screen.getByRole('button', { name: '화면 영역 이름 찾기' }))
    expect(document.querySelector('.task-modal-overlay')!.classList.contains('feedback-hidden')).toBe(true)
    expect(screen.getByText('화면 영역을 클릭하면 이름이 요청에 삽입됩니다 · Esc: 돌아가기')).not.toBeNull()

    await point()
    expect(overlay()!.querySelector('.ui-inspector-label')!.textContent).toBe('보드 › 메모 카드')
    const outside = vi.fn()
    document.addEventListener('mousedown', outside)
    fireEvent.mouseDown(overlay()!)
    fireEvent.click(overlay()!)
    document.removeEventListener('mousedown', outside)
    expect(outside).not.toHaveBeenCalled()
    expect(screen.getByText("'보드 › 메모 카드' 삽입됨 — 계속 클릭하거나 완료를 누르세요")).not.toBeNull()
    fireEvent.click(overlay()!)

    await act(async () => fireEvent.click(screen.getByRole('button', { name: '완료' })))
    expect(overlay()).toBeNull()
    expect(document.querySelector('.task-modal-overlay')!.classList.contains('feedback-hidden')).toBe(false)
    expect(textArea().value).toBe('앞 [화면: 보드 › 메모 카드] [화면: 보드 › 메모 카드] 뒤')
    expect(document.activeElement).toBe(textArea())
    expect(textArea().selectionStart).toBe('앞 [화면: 보드 › 메모 카드] [화면: 보드 › 메모 카드] '.length)
    expect(onClose).not.toHaveBeenCalled()
  })

  it('inserts nothing over an unnamed spot; Escape leaves the inspector first, then closes the dialog', async () => {
    const onClose = vi.fn()
    render(<FeedbackModal onClose={onClose} />)
    fireEvent.click(screen.getByRole('button', { name: '화면 영역 이름 찾기' }))
    pointed = document.body
    await point()
    fireEvent.click(overlay()!)
    expect(overlay()!.querySelector('.ui-inspector-box')).toBeNull()

    await act(async () => fireEvent.keyDown(document.body, { key: 'Escape' }))
    expect(overlay()).toBeNull()
    expect(onClose).not.toHaveBeenCalled()
    expect(textArea().value).toBe('')
    await act(async () => fireEvent.keyDown(document.body, { key: 'Escape' }))
    expect(onClose).toHaveBeenCalledTimes(1)
  })
})
