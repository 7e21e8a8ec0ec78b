import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { startFakeVazPortal, type FakeVazPortal } from '@fakes/fakeVazPortal'
import { updateAppSettings } from '../../data/settings/settingsStore'
import { useTestKit } from '../../data/testing/testKit'
import { installFakeHttp } from '../../host/testing/fakeHttp'
import { ApprovalLineError, serializeApprovalLine } from './approvalLine'
import { CODE_HINT, describeVazReportError, submitDailyReport, submitDailyReportWithSettings, VazDailyReportError } from './vazDailyReport'
import { VAZ_WEB_URL } from './vazPortal'

const refusal = (run: Promise<unknown>) =>
  run.then(
    () => null,
    (error: unknown) => (error instanceof VazDailyReportError ? { code: error.code, message: error.message, reportDate: error.reportDate } : error),
  )

describe('submitDailyReport', () => {
  const kit = useTestKit()
  let portal: FakeVazPortal
  const report = { content: '[2026-03-14]\n- 급여 & 수당 점검', reportDate: '2026-03-14', approvalLine: '101|1;102|3' }

  beforeEach(async () => {
    portal = await startFakeVazPortal()
    portal.accounts.set('kim', { password: 'pw', profile: { name: '김하나', sabun: '20301' } })
    installFakeHttp(kit.bridge, portal.redirects)
  })
  afterEach(() => portal.server.close())

  it('files the report with the stored account, and a second one of the day comes back as DUPLICATE', async () => {
    expect(await refusal(submitDailyReport(report))).toEqual({ code: 'NOT_CONNECTED', message: 'VAZ 계정이 연동되지 않았습니다. VAZ연동 탭에서 로그인하세요.', reportDate: '' })
    expect(portal.submissions()).toHaveLength(0)
    await updateAppSettings({ vaz_login_id: 'kim', vaz_password: 'pw' })
    expect(await submitDailyReport(report)).toEqual({ docNo: '일일-20260314-001', docTitle: '일일업무보고 (2026-03-14)' })
    const sent = portal.submissions()[0]
    expect([...sent.entries()]).toEqual([
      ['id', 'kim'],
      ['password', 'pw'],
      ['content', report.content],
      ['content_type', 'text'],
      ['report_date', '2026-03-14'],
      ['approval_line', '101|1;102|3'],
      ['force', 'N'],
    ])
    portal.encoding = 'euc-kr-undeclared'
    expect(await refusal(submitDailyReport(report))).toEqual({ code: 'DUPLICATE', message: '이미 등록됨', reportDate: '2026-03-14' })
  })

  it.each([
    ['UNAUTHORIZED', '인증 실패'],
    ['NO_ATTENDANCE', '출근 기록 없음'],
    ['DB_ERROR', ''],
  ])('passes the portal code %s on with its message', async (code, message) => {
    await updateAppSettings({ vaz_login_id: 'kim', vaz_password: code === 'UNAUTHORIZED' ? 'stale' : 'pw' })
    if (code !== 'UNAUTHORIZED') portal.refuseNext = { code, message }
    expect(await refusal(submitDailyReport(report))).toEqual({ code, message: message || '등록에 실패했습니다 (HTTP 200)', reportDate: '2026-03-14' })
  })

  it('names a gateway failure without JSON by its status, and an unreachable portal as NETWORK', async () => {
    await updateAppSettings({ vaz_login_id: 'kim', vaz_password: 'pw' })
    portal.mode = 'broken'
    expect(await refusal(submitDailyReport(report))).toEqual({ code: 'HTTP_502', message: '등록에 실패했습니다 (HTTP 502)', reportDate: '2026-03-14' })
    await portal.server.close()
    expect(await refusal(submitDailyReport(report))).toEqual({ code: 'NETWORK', message: 'VAZ 서버에 연결할 수 없습니다. 사내망 연결을 확인해 주세요.', reportDate: '' })
  })

  it('refuses a stored line ending in a copy before any request', async () => {
    await updateAppSettings({
      vaz_login_id: 'kim',
      vaz_password: 'pw',
      qor_report_approval_line: serializeApprovalLine([{ kind: 'refer', sabun: '9', name: '갑', dept: '', position: '' }]),
    })
    await expect(submitDailyReportWithSettings('내용', '2026-03-14')).rejects.toBeInstanceOf(ApprovalLineError)
    expect(portal.submissions()).toHaveLength(0)
  })
})

describe('describeVazReportError', () => {
  it.each([
    ['DUPLICATE', 'ignored', `오늘 날짜의 일일업무보고가 이미 등록되어 있습니다\n${VAZ_WEB_URL} 에서 삭제 후 등록이 가능합니다.`],
    ['UNAUTHORIZED', CODE_HINT.UNAUTHORIZED, CODE_HINT.UNAUTHORIZED],
    ['UNAUTHORIZED', ' 비밀번호 5회 오류 ', `${CODE_HINT.UNAUTHORIZED}\n비밀번호 5회 오류`],
    ['NETWORK', 'VAZ 서버에 연결할 수 없습니다.', 'VAZ 서버에 연결할 수 없습니다.'],
    ['SOMETHING_NEW', '', '등록에 실패했습니다 (SOMETHING_NEW).'],
    ['', '', '등록에 실패했습니다 (알 수 없는 오류).'],
    ['HTTP_502', '등록에 실패했습니다 (HTTP 502)', '등록에 실패했습니다 (HTTP 502)'],
    ['toString', '', '등록에 실패했습니다 (toString).'],
  ])('%s with %j', (code, message, text) => expect(describeVazReportError(code, message)).toBe(text))

  const now = new Date(2026, 2, 15, 0, 5)
  it.each([
    ['2026-03-14', '2026-03-14 날짜의'],
    ['2026-03-15', '오늘 날짜의'],
    ['', '오늘 날짜의'],
  ])('a refused second report filed under %j names %s', (reportDate, day) =>
    expect(describeVazReportError('DUPLICATE', '이미 등록됨', reportDate, now)).toBe(
      `${day} 일일업무보고가 이미 등록되어 있습니다\n${VAZ_WEB_URL} 에서 삭제 후 등록이 가능합니다.`,
    ),
  )
})
