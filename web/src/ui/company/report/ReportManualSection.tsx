/// The writing tab of the daily report: the user's own notes, the report the AI composes from every
/// source, its editable result and the submission to the intranet portal.
import { Copy, FileText, LoaderCircle, Send } from 'lucide-react'
import { useEffect, useRef, useState, type ReactNode } from 'react'
import { api } from '../../../data/api'
import { errorText } from '../../../data/errorText'
import { formatDateIso } from '../../../data/localTime'
import type { DailyReport } from '../../../data/ports/workIntegrations'
import { getAppSettings, updateAppSettings } from '../../../data/settings/settingsStore'
import { ApprovalLineError } from '../../../integrations/vaz/approvalLine'
import { describeVazReportError, submitDailyReportWithSettings, VazDailyReportError } from '../../../integrations/vaz/vazDailyReport'
import { copyPlainText } from '../../kit/copyText'
import { useDelayedSettingSave } from './useDelayedSettingSave'
import { VazReportErrorModal } from './VazReportErrorModal'

export const COPIED_MS = 2000

const REPORT_HEADER_RE = /^\s*\[(\d{4})-(\d{2})-(\d{2})\]/

/// The day a report is filed under: the date its first line names, else the day it was composed
/// for, else today. A report finished after midnight stays on the day it reports.
export function reportDateOf(text: string, composedFor: string | null, now: Date): string {
  const header = REPORT_HEADER_RE.exec(text)
  if (header) {
    const [, year, month, day] = header
    const date = new Date(Number(year), Number(month) - 1, Number(day))
    if (formatDateIso(date) === `${year}-${month}-${day}`) return formatDateIso(date)
  }
  return composedFor ?? formatDateIso(now)
}

/// What the dialog of a failed submission says.
export function submissionFailureText(failure: unknown): string {
  if (failure instanceof ApprovalLineError) return failure.message
  if (failure instanceof VazDailyReportError) return describeVazReportError(failure.code, failure.message, failure.reportDate)
  return errorText(failure)
}

const failureList = (failures: DailyReport['failures']) => failures.map((failure) => `${failure.source}: ${failure.message}`).join(' / ')

export function ReportManualSection({ approvalLine }: { approvalLine?: ReactNode }) {
  const [loaded, setLoaded] = useState(false)
  const [manual, setManual] = useState('')
  const [result, setResult] = useState('')
  const [showResult, setShowResult] = useState(false)
  const [composing, setComposing] = useState(false)
  const [composeError, setComposeError] = useState('')
  const [failures, setFailures] = useState<DailyReport['failures']>([])
  const [composedFor, setComposedFor] = useState<string | null>(null)
  const [submitting, setSubmitting] = useState(false)
  const [docNo, setDocNo] = useState('')
  const [copied, setCopied] = useState(false)
  const [failureText, setFailureText] = useState<string | null>(null)
  const [resultSaveError, setResultSaveError] = useState('')
  const root = useRef<HTMLDivElement>(null)
  const alive = useRef(true)
  const saveManual = useDelayedSettingSave('qor_report_manual')
  // Once an edit is stored, the stored copy is whole again.
  const saveResult = useDelayedSettingSave('qor_report_result', (failure) => failure === null && setResultSaveError(''))

  useEffect(() => {
    alive.current = true
    getAppSettings().then(
      (settings) => {
        if (!alive.current) return
        setManual(settings.qor_report_manual ?? '')
        setResult(settings.qor_report_result ?? '')
        setShowResult((settings.qor_report_result ?? '') !== '')
        setLoaded(true)
      },
      () => alive.current && setLoaded(true),
    )
    return () => {
      alive.current = false
    }
  }, [])

  useEffect(() => {
    if (!copied) return
    const timer = setTimeout(() => setCopied(false), COPIED_MS)
    return () => clearTimeout(timer)
  }, [copied])

  if (!loaded) return null

  const compose = async () => {
    if (composing) return
    void saveManual.flushNow()
    setComposing(true)
    setComposeError('')
    const day = new Date()
    try {
      const report = await api.composeDailyReport(manual, day)
      if (!alive.current) return
      // An edit still waiting would otherwise bring the old text back after the new report.
      saveResult.drop()
      setResult(report.report)
      setShowResult(true)
      updateAppSettings({ qor_report_result: report.report }).then(
        () => alive.current && setResultSaveError(''),
        (failure: unknown) => alive.current && setResultSaveError(`생성 결과를 저장하지 못했습니다: ${errorText(failure)}`),
      )
      setFailures(report.failures)
      setComposedFor(formatDateIso(day))
      setDocNo('')
    } catch (failure) {
      if (alive.current) setComposeError(errorText(failure))
    } finally {
      if (alive.current) setComposing(false)
    }
  }

  const submit = async () => {
    if (submitting) return
    void saveResult.flushNow()
    setSubmitting(true)
    try {
      const { docNo: filed } = await submitDailyReportWithSettings(result, reportDateOf(result, composedFor, new Date()))
      if (alive.current) setDocNo(filed)
    } catch (failure) {
      if (alive.current) setFailureText(submissionFailureText(failure))
    } finally {
      if (alive.current) setSubmitting(false)
    }
  }

  const copy = () => {
    copyPlainText(result).then(
      () => alive.current && setCopied(true),
      () => undefined,
    )
  }

  return (
    <div className="report-section" ref={root}>
      {approvalLine}
      <div className="task-settings-note">활동 이력에 수집되지 않고, 반복·고정적으로 남을 내용을 작성합니다.</div>
      <textarea
        className="report-textarea"
        aria-label="직접 입력"
        placeholder="업무 내역을 입력하세요"
        value={manual}
        onChange={(event) => {
          setManual(event.target.value)
          saveManual.schedule(event.target.value)
        }}
      />
      <div className="report-toolbar">
        <button type="button" className="task-settings-save report-action" disabled={composing} onClick={() => void compose()}>
          {composing ? <LoaderCircle size={13} className="spin" aria-hidden="true" /> : <FileText size={13} aria-hidden="true" />}
          작성하기
        </button>
        <span className="report-meta">QORS·메일·할일·캘린더·사내요청·Git 커밋을 모아 AI가 보고서를 만듭니다.</span>
      </div>
      {composeError && (
        <div className="report-error" role="alert">
          {composeError}
        </div>
      )}
      {failures.length > 0 && <div className="report-warn">{`일부 데이터를 제외하고 작성했습니다 — ${failureList(failures)}`}</div>}
      {showResult && (
        <div className="report-result">
          <div className="report-head">
            생성 결과 — 직접 고칠 수 있으며 자동 저장됩니다
            <button type="button" className="qor-room-btn report-copy" onClick={copy}>
              <Copy size={12} aria-hidden="true" />
              {copied ? '복사됨' : '복사'}
            </button>
          </div>
          <textarea
            className="report-textarea report-result-text"
            aria-label="생성 결과"
            value={result}
            onChange={(event) => {
              setResult(event.target.value)
              setDocNo('')
              saveResult.schedule(event.target.value)
            }}
          />
          {resultSaveError && (
            <div className="report-error" role="alert">
              {resultSaveError}
            </div>
          )}
        </div>
      )}
      {result.trim() !== '' && (
        <div className="report-toolbar">
          <button type="button" className="task-settings-save report-action" disabled={submitting} onClick={() => void submit()}>
            {submitting ? <LoaderCircle size={13} className="spin" aria-hidden="true" /> : <Send size={13} aria-hidden="true" />}
            등록하기
          </button>
          <span className={docNo ? 'task-settings-saved' : 'report-meta'}>
            {docNo ? `등록 완료 · ${docNo}` : '위 내용과 결재선으로 VAZ 일일업무보고 기안문서를 등록합니다.'}
          </span>
        </div>
      )}
      {failureText !== null && (
        <VazReportErrorModal
          message={failureText}
          onClose={() => setFailureText(null)}
          container={root.current?.closest<HTMLElement>('.task-view') ?? document.body}
        />
      )}
    </div>
  )
}
