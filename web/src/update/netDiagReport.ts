/// The page's side of the connection diagnosis: running it in the shell and the text users send to support.
import { invoke } from '../host/invoke'

export interface KeyValue {
  key: string
  value: string
}

export interface ProbeResult {
  name: string
  url: string
  ok: boolean
  detail: string
  elapsedMs: number
}

/// What the shell's `net_diagnose` answers.
export interface NetDiagReport {
  platform: string
  appVersion: string
  env: KeyValue[]
  systemProxy: KeyValue[]
  resolvedProxy?: string | null
  probes: ProbeResult[]
}

/// Diagnosed when no server address is configured; the same server the shell checks its proxy against.
export const DIAG_DEFAULT_BASE = 'https://note.lumora.example'

/// Shown when an update action finds no server address.
export const SERVER_UNSET_MSG = '위의 서버 주소를 먼저 입력하세요'

/// Asks the shell to diagnose the connection to `url`; rejects with the shell's error text unchanged.
export function runNetDiagnose(url: string): Promise<NetDiagReport> {
  return invoke<NetDiagReport>('net_diagnose', { url })
}

/// The report as plain lines for the settings view and for copying, stamped with `now` in UTC.
export function formatNetDiagReport(report: NetDiagReport, now: Date = new Date()): string {
  const lines = [`[Orvane Note 연결 진단] ${now.toISOString()}`, `플랫폼: ${report.platform} · 앱 ${report.appVersion}`, '']
  lines.push('## 환경 변수 프록시')
  if (report.env.length === 0) lines.push('(없음)')
  for (const entry of report.env) lines.push(`${entry.key}=${entry.value}`)
  lines.push('', '## OS 프록시 설정')
  for (const row of report.systemProxy) lines.push(`${row.key}: ${row.value}`)
  lines.push(`해석된 프록시: ${report.resolvedProxy ?? '직접 연결'}`, '', '## 요청 결과')
  for (const probe of report.probes) {
    lines.push(`${probe.ok ? 'OK ' : 'FAIL'} ${probe.name} (${probe.elapsedMs}ms)`, `     ${probe.url}`, `     ${probe.detail}`)
  }
  return lines.join('\n')
}
