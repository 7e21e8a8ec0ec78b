// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { builtinServerUrl, updateAppSettings } from '../../data/settings/settingsStore'
import { useTestKit } from '../../data/testing/testKit'
import { DIAG_DEFAULT_BASE, SERVER_UNSET_MSG, type NetDiagReport } from '../../update/netDiagReport'
import { DOWNLOAD_PROGRESS_EVENT, type UpdateInfo } from '../../update/updateCommands'
import { UpdateSettings } from './UpdateSettings'

// A machine busy with both time-zone runs is slow, not wrong: queries wait for the page, not the clock.
vi.setConfig({ testTimeout: 30_000 })

const BASE = 'https://note.example.com'
const AVAILABLE: UpdateInfo = { available: true, version: '1.6.0', date: '2025-06-01 3:04:05.0 +09:00:00', body: '고친 점' }
const REPORT: NetDiagReport = { platform: 'linux x86_64', appVersion: '1.5.2', env: [], systemProxy: [], resolvedProxy: null, probes: [] }

const kit = useTestKit()

/// A command answer the test settles by hand.
function pending<T>() {
  let resolve!: (value: T) => void
  let reject!: (reason: unknown) => void
  const promise = new Promise<T>((yes, no) => {
    resolve = yes
    reject = no
  })
  return { promise, resolve, reject }
}

function commands(): string[] {
  return kit.bridge.calls.map((call) => call.cmd).filter((cmd) => !cmd.startsWith('plugin:sql') && !cmd.startsWith('plugin:credential'))
}

function button(name: string | RegExp): HTMLButtonElement {
  return screen.getByRole('button', { name })
}

async function mountWithServer(base: string | null = BASE) {
  if (base !== null) await updateAppSettings({ server_url: base })
  render(<UpdateSettings />)
  await screen.findByText('1.5.2')
}

async function checkAvailable() {
  kit.bridge.handle('update_check', () => AVAILABLE)
  fireEvent.click(button('업데이트 확인'))
  await screen.findByRole('button', { name: '업데이트 설치' })
}

beforeEach(() => {
  kit.bridge.handle('plugin:app|version', () => '1.5.2')
})
afterEach(() => {
  cleanup()
  vi.unstubAllGlobals()
})

describe('update check', () => {
  it('shows the version, or "?" when the shell cannot tell', async () => {
    kit.bridge.handle('plugin:app|version', () => {
      throw 'no version'
    })
    render(<UpdateSettings />)
    expect(await screen.findByText('?')).toBeTruthy()
  })

  it('asks the build\'s own server while no address is set', async () => {
    await mountWithServer(null)
    kit.bridge.handle('update_check', () => ({ available: false, version: null, date: null, body: null }))
    fireEvent.click(button('업데이트 확인'))
    await waitFor(() => expect(commands()).toContain('update_check'))
    expect(kit.bridge.calls.find((call) => call.cmd === 'update_check')!.payload).toEqual({ base: builtinServerUrl() })
    expect(screen.queryByText(SERVER_UNSET_MSG)).toBeNull()
  })

  it('checks once while a check runs, then offers the version with its date', async () => {
    await mountWithServer()
    const answer = pending<UpdateInfo>()
    kit.bridge.handle('update_check', () => answer.promise)
    fireEvent.click(button('업데이트 확인'))
    fireEvent.click(button(/업데이트 확인|확인 중/))
    await screen.findByRole('button', { name: '확인 중...' })
    fireEvent.click(button('확인 중...'))
    answer.resolve(AVAILABLE)
    await screen.findByRole('button', { name: '업데이트 설치' })
    expect(kit.bridge.calls.filter((call) => call.cmd === 'update_check').map((call) => call.payload)).toEqual([{ base: BASE }])
    expect(document.querySelector('.update-available')!.textContent).toBe(
      '새 버전 1.6.0 이 있습니다. (2025-06-01)업데이트를 누르면 다운로드 후 자동으로 설치됩니다.',
    )
    expect(document.querySelector('.update-section > .web-access-meta')!.textContent).toBe('현재 버전: 1.5.2 · 서버 최신: 1.6.0')
  })

  it.each([
    ['an up-to-date answer', () => ({ available: false, version: null, date: null, body: null }), '✓ 최신 버전을 사용 중입니다.'],
    ['a refusal', () => {
      throw '업데이트 확인 실패: connection refused'
    }, '업데이트 확인 실패: connection refused'],
  ])('shows %s without offering an install', async (_, answer, text) => {
    await mountWithServer()
    kit.bridge.handle('update_check', answer)
    fireEvent.click(button('업데이트 확인'))
    expect(await screen.findByText(text)).toBeTruthy()
    expect(screen.queryByRole('button', { name: '업데이트 설치' })).toBeNull()
  })
})

describe('update install', () => {
  it('listens before installing, shows the progress, then offers the restart', async () => {
    await mountWithServer()
    await checkAvailable()
    const answer = pending<null>()
    kit.bridge.handle('update_install', () => answer.promise)
    fireEvent.click(button('업데이트 설치'))
    await waitFor(() => expect(commands()).toContain('update_install'))
    expect(commands().slice(-2)).toEqual(['plugin:event|listen', 'update_install'])
    expect(kit.bridge.calls.at(-2)!.payload).toMatchObject({ event: DOWNLOAD_PROGRESS_EVENT })
    expect(kit.bridge.calls.at(-1)!.payload).toEqual({ base: BASE })

    const fill = () => (document.querySelector('.update-progress-fill') as HTMLElement).style.width
    const line = () => document.querySelector('.update-progress .web-access-meta')!.textContent
    expect([fill(), line()]).toEqual(['30%', '다운로드 중... '])
    kit.bridge.emitFromShell(DOWNLOAD_PROGRESS_EVENT, { downloaded: 1_572_864, total: null })
    await waitFor(() => expect(line()).toBe('다운로드 중... 1.5 MB'))
    expect(fill()).toBe('30%')
    kit.bridge.emitFromShell(DOWNLOAD_PROGRESS_EVENT, { downloaded: 1_048_576, total: 4_194_304 })
    await waitFor(() => expect(line()).toBe('25% (1.0 MB / 4.0 MB)'))
    expect(fill()).toBe('25%')
    expect(button('업데이트 확인').disabled).toBe(true)

    answer.resolve(null)
    await screen.findByText('업데이트 설치 완료 — 재시작하면 새 버전이 적용됩니다.')
    expect(commands().at(-1)).toBe('plugin:event|unlisten')

    kit.bridge.handle('update_restart', () => {
      throw '재시작 실패'
    })
    fireEvent.click(button('지금 재시작'))
    expect(await screen.findByText('재시작 실패')).toBeTruthy()
    expect(screen.queryByRole('button', { name: '지금 재시작' })).toBeNull()
  })

  it('shows a failed install, keeps the server version and stops listening', async () => {
    await mountWithServer()
    await checkAvailable()
    kit.bridge.handle('update_install', () => {
      throw '업데이트 설치 실패: signature mismatch'
    })
    fireEvent.click(button('업데이트 설치'))
    expect(await screen.findByText('업데이트 설치 실패: signature mismatch')).toBeTruthy()
    expect(screen.queryByText(/업데이트 설치 완료/)).toBeNull()
    expect(screen.queryByRole('button', { name: '지금 재시작' })).toBeNull()
    expect(document.querySelector('.update-section > .web-access-meta')!.textContent).toContain('서버 최신: 1.6.0')
    expect(commands().at(-1)).toBe('plugin:event|unlisten')
  })
})

describe('connection diagnosis', () => {
  it('runs one diagnosis at a time against the default server when none is set, and copies the report', async () => {
    await mountWithServer(null)
    const answer = pending<NetDiagReport>()
    kit.bridge.handle('net_diagnose', () => answer.promise)
    fireEvent.click(button('연결 진단'))
    await screen.findByRole('button', { name: '진단 중...' })
    fireEvent.click(button('진단 중...'))
    expect(document.querySelector('.net-diag-report')!.textContent).toMatch(/^진단 중\.\.\. \(프록시 해석/)
    expect(screen.queryByRole('button', { name: '결과 복사' })).toBeNull()
    answer.resolve(REPORT)
    await screen.findByRole('button', { name: '결과 복사' })
    expect(kit.bridge.calls.filter((call) => call.cmd === 'net_diagnose').map((call) => call.payload)).toEqual([{ url: DIAG_DEFAULT_BASE }])
    const report = document.querySelector('.net-diag-report')!.textContent!
    expect(report).toMatch(/^\[Orvane Note 연결 진단\] \d{4}-\d\d-\d\dT[\d:.]+Z\n플랫폼: linux x86_64 · 앱 1\.5\.2\n/)

    const writeText = vi.fn(async () => undefined)
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText } })
    fireEvent.click(button('결과 복사'))
    await screen.findByRole('button', { name: '복사됨' })
    expect(writeText).toHaveBeenCalledWith(report)
    expect(commands()).not.toContain('plugin:clipboard-manager|write_text')
  })

  it.each([
    ['the shell clipboard takes it', () => null, '복사됨', null],
    ['the shell refuses too', () => {
      throw 'Command plugin:clipboard-manager|write_text not allowed by ACL'
    }, '결과 복사', '복사하지 못했습니다: Command plugin:clipboard-manager|write_text not allowed by ACL'],
  ])('falls back to the shell when the browser refuses: %s', async (_, shellAnswer, label, error) => {
    await mountWithServer()
    kit.bridge.handle('net_diagnose', () => REPORT)
    kit.bridge.handle('plugin:clipboard-manager|write_text', shellAnswer)
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText: () => Promise.reject(new DOMException('denied')) } })
    fireEvent.click(button('연결 진단'))
    fireEvent.click(await screen.findByRole('button', { name: '결과 복사' }))
    await waitFor(() => expect(commands()).toContain('plugin:clipboard-manager|write_text'))
    expect(await screen.findByRole('button', { name: label })).toBeTruthy()
    expect(document.querySelector('.net-diag .web-access-error')?.textContent ?? null).toBe(error)
    expect(kit.bridge.calls.find((call) => call.cmd === 'plugin:clipboard-manager|write_text')!.payload).toEqual({
      text: document.querySelector('.net-diag-report')!.textContent,
    })
  })

  it('shows a failed diagnosis without the copy button', async () => {
    await mountWithServer()
    kit.bridge.handle('net_diagnose', () => {
      throw '서버 주소는 http(s):// 로 시작해야 합니다'
    })
    fireEvent.click(button('연결 진단'))
    expect(await screen.findByText('진단 실패: 서버 주소는 http(s):// 로 시작해야 합니다')).toBeTruthy()
    expect(kit.bridge.calls.find((call) => call.cmd === 'net_diagnose')!.payload).toEqual({ url: BASE })
    expect(screen.queryByRole('button', { name: '결과 복사' })).toBeNull()
  })
})
