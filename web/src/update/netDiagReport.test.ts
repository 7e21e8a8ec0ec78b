import { afterEach, describe, expect, it } from 'vitest'
import { installFakeBridge, type FakeBridge } from '../host/testing/fakeBridge'
import { formatNetDiagReport, runNetDiagnose, type NetDiagReport } from './netDiagReport'

// A local evening in Seoul that is still the morning in UTC: the stamp must be the UTC one.
const NOW = new Date(Date.UTC(2025, 5, 1, 9, 4, 5, 7))

const FULL: NetDiagReport = {
  platform: 'linux x86_64',
  appVersion: '1.5.2',
  env: [
    { key: 'HTTPS_PROXY', value: 'http://proxy.corp:8080' },
    { key: 'NO_PROXY', value: '' },
  ],
  systemProxy: [
    { key: '모드', value: '수동' },
    { key: '서버', value: 'proxy.corp:8080' },
  ],
  resolvedProxy: 'http://proxy.corp:8080',
  probes: [
    { name: '기본', url: 'https://note.lumora.example/api/updater/latest', ok: true, detail: 'HTTP 200 OK', elapsedMs: 120 },
    { name: '프록시 없음', url: 'https://note.lumora.example/api/updater/latest', ok: false, detail: 'connect timed out <10s>', elapsedMs: 10004 },
  ],
}

describe('formatNetDiagReport', () => {
  it('writes every section of a full report', () => {
    expect(formatNetDiagReport(FULL, NOW)).toBe(
      [
        '[Orvane Note 연결 진단] 2025-06-01T09:04:05.007Z',
        '플랫폼: linux x86_64 · 앱 1.5.2',
        '',
        '## 환경 변수 프록시',
        'HTTPS_PROXY=http://proxy.corp:8080',
        'NO_PROXY=',
        '',
        '## OS 프록시 설정',
        '모드: 수동',
        '서버: proxy.corp:8080',
        '해석된 프록시: http://proxy.corp:8080',
        '',
        '## 요청 결과',
        'OK  기본 (120ms)',
        '     https://note.lumora.example/api/updater/latest',
        '     HTTP 200 OK',
        'FAIL 프록시 없음 (10004ms)',
        '     https://note.lumora.example/api/updater/latest',
        '     connect timed out <10s>',
      ].join('\n'),
    )
  })

  it.each([
    ['a null proxy', null],
    ['a missing proxy', undefined],
  ])('writes placeholders for an empty report with %s', (_, resolvedProxy) => {
    const report: NetDiagReport = { platform: 'linux x86_64', appVersion: '1.5.2', env: [], systemProxy: [], resolvedProxy, probes: [] }
    if (resolvedProxy === undefined) delete report.resolvedProxy
    expect(formatNetDiagReport(report, new Date(Date.UTC(2025, 0, 2, 3, 4, 5)))).toBe(
      [
        '[Orvane Note 연결 진단] 2025-01-02T03:04:05.000Z',
        '플랫폼: linux x86_64 · 앱 1.5.2',
        '',
        '## 환경 변수 프록시',
        '(없음)',
        '',
        '## OS 프록시 설정',
        '해석된 프록시: 직접 연결',
        '',
        '## 요청 결과',
      ].join('\n'),
    )
  })
})

describe('runNetDiagnose', () => {
  let fake: FakeBridge
  afterEach(() => fake.uninstall())

  it('sends only the address and passes the shell refusal on unchanged', async () => {
    fake = installFakeBridge()
    fake.handle('net_diagnose', (payload) => {
      expect(payload).toEqual({ url: 'ftp://x' })
      throw '서버 주소는 http(s):// 로 시작해야 합니다'
    })
    await expect(runNetDiagnose('ftp://x')).rejects.toBe('서버 주소는 http(s):// 로 시작해야 합니다')
  })
})
