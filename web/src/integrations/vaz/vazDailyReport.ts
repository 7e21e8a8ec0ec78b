/// Filing the daily report with the intranet portal as a draft for approval, and the text shown
/// when the portal refuses it.
import { formatDateIso } from '../../data/localTime'
import { getAppSettings } from '../../data/settings/settingsStore'
import { loadApprovalLineForSubmit } from './approvalLine'
import { answerMessage, postVazForm, VAZ_DAILY_REPORT_SAVE_URL, VAZ_UNREACHABLE_MESSAGE, VAZ_WEB_URL } from './vazPortal'
import { fieldText } from '../../data/jsonFields'
import { ServiceError } from '../../data/serviceError'

export const SAVE_TIMEOUT_MS = 30_000

/// A submission that did not go through: the portal's code (or one of ours), its message and,
/// once the portal was asked, the day the report was filed under.
export class VazDailyReportError extends ServiceError {
  constructor(
    readonly code: string,
    message: string,
    readonly reportDate = '',
  ) {
    super(message)
    this.name = 'VazDailyReportError'
  }
}

export interface DailyReportSubmission {
  content: string
  /// "YYYY-MM-DD": the day the report is about.
  reportDate: string
  /// The approval line in the portal's form.
  approvalLine: string
}

/// Files the report with the stored account; sent with `force` "N", so a second report of one day
/// is refused as DUPLICATE.
export async function submitDailyReport({ content, reportDate, approvalLine }: DailyReportSubmission): Promise<{ docNo: string; docTitle: string }> {
  const settings = await getAppSettings()
  const id = settings.vaz_login_id ?? ''
  const password = settings.vaz_password ?? ''
  if (!id || !password) throw new VazDailyReportError('NOT_CONNECTED', 'VAZ 계정이 연동되지 않았습니다. VAZ연동 탭에서 로그인하세요.')
  const { status, answer } = await postVazForm(
    VAZ_DAILY_REPORT_SAVE_URL,
    {
      fields: [
        ['id', id],
        ['password', password],
        ['content', content],
        ['content_type', 'text'],
        ['report_date', reportDate],
        ['approval_line', approvalLine],
        ['force', 'N'],
      ],
      contentType: 'application/x-www-form-urlencoded; charset=UTF-8',
      connectTimeout: SAVE_TIMEOUT_MS,
    },
    () => new VazDailyReportError('NETWORK', VAZ_UNREACHABLE_MESSAGE),
  )
  if (answer?.success !== true) {
    throw new VazDailyReportError(fieldText(answer?.code) || `HTTP_${status}`, answerMessage(answer, `등록에 실패했습니다 (HTTP ${status})`), reportDate)
  }
  return { docNo: fieldText(answer.doc_no), docTitle: fieldText(answer.doc_title) }
}

/// `submitDailyReport` with the stored approval line; throws `ApprovalLineError` before any request
/// when the line cannot be submitted.
export async function submitDailyReportWithSettings(content: string, reportDate: string): Promise<{ docNo: string; docTitle: string }> {
  const { serialized } = await loadApprovalLineForSubmit()
  return submitDailyReport({ content, reportDate, approvalLine: serialized })
}

/// What each refusal means to the user; an empty hint shows the portal's message alone.
export const CODE_HINT: Readonly<Record<string, string>> = {
  NOT_CONNECTED: '',
  NETWORK: '',
  UNAUTHORIZED: 'VAZ 아이디·비밀번호가 맞지 않습니다. VAZ연동 탭에서 다시 로그인하세요.',
  MISSING_PARAM: '등록에 필요한 값이 빠졌습니다.',
  INVALID_PARAM: '등록 값의 형식이 올바르지 않습니다.',
  DEPT_NOT_FOUND: '기안자 부서 정보가 없어 문서번호를 만들 수 없습니다. 총무팀에 문의하세요.',
  DOC_CD_NOT_FOUND: '사용할 수 없는 문서종류입니다.',
  NO_ATTENDANCE: '해당 날짜의 출근 기록이 없습니다.',
  INVALID_APPROVAL_LINE: '결재선 구성이 올바르지 않습니다. 순서와 구분을 확인하세요.',
  APPROVER_NOT_FOUND: '결재선에 없는 사번이 있습니다. 결재선을 다시 등록하세요.',
  APPROVER_RETIRED: '결재선에 퇴사자가 있습니다. 결재선에서 지우고 다시 등록하세요.',
  DB_ERROR: '서버에서 등록에 실패했습니다. 등록된 내용은 모두 취소되었습니다.',
}

/// The text shown for a failed submission: the code's hint and the portal's message, each once.
/// A refused second report names the day it was filed under when that is not today.
export function describeVazReportError(code: string, message: string, reportDate = '', now = new Date()): string {
  if (code === 'DUPLICATE') {
    const day = !reportDate || reportDate === formatDateIso(now) ? '오늘 날짜' : `${reportDate} 날짜`
    return `${day}의 일일업무보고가 이미 등록되어 있습니다\n${VAZ_WEB_URL} 에서 삭제 후 등록이 가능합니다.`
  }
  const hint = Object.hasOwn(CODE_HINT, code) ? CODE_HINT[code] : ''
  const detail = message.trim()
  const parts = [hint, detail !== hint ? detail : ''].filter(Boolean)
  return parts.length > 0 ? parts.join('\n') : `등록에 실패했습니다 (${code || '알 수 없는 오류'}).`
}
