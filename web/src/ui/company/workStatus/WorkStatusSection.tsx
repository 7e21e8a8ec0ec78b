/// The user's attendance of one month: the summary, a chart of working and away times per day, the
/// daily clock-in and clock-out table and the leave applied for. Read only.
import { useEffect, useState } from 'react'
import {
  absenceReason,
  buildYymm,
  ensureWorkApiSession,
  fetchAbsenceRecords,
  fetchAfkRecords,
  fetchDailyWorkRecords,
  fetchLeaveRecords,
  fetchWorkSummary,
  formatMinutes,
  formatMonthLabel,
  formatStampHm,
  formatWorkDate,
  formatWorkDateIso,
  leaveTotalCount,
  type AbsenceRecord,
  type DailyWorkRecord,
  type LeaveRecord,
  type WorkSummary,
} from '../../../integrations/company/workApi'
import { WorkApiToolbar } from '../WorkApiToolbar'
import { workApiMessage } from '../workApiMessage'
import { buildWorkChartDays } from './workChart'
import { WorkStatusChart } from './WorkStatusChart'
import './workStatus.css'

/// Badge style of the month's status; any other status reads as fine.
export const STATUS_CLASS: Readonly<Record<string, string>> = { 초과: 'over', 적절: 'ok', 부족: 'under' }

interface MonthRecords {
  summary: WorkSummary | null
  daily: DailyWorkRecord[]
  absences: Map<string, AbsenceRecord>
  afk: Map<string, string>
  leaves: LeaveRecord[]
}

const firstOfMonth = (date: Date, step = 0) => new Date(date.getFullYear(), date.getMonth() + step, 1)

/// The "부재" cell: empty on a working day, else the absence's kind and note.
function absenceText(record: DailyWorkRecord, absences: ReadonlyMap<string, AbsenceRecord>): string {
  if (!record.absence) return ''
  const absence = absences.get(record.yymmdd)
  if (!absence) return '부재'
  const kind = absenceReason(absence.bookFlag)
  return absence.note ? `${kind} · ${absence.note}` : kind
}

function leavePeriod(record: LeaveRecord): string {
  const start = formatWorkDateIso(record.startDate)
  if (!record.endDate || record.endDate === record.startDate) return start
  return `${start} ~ ${formatWorkDateIso(record.endDate)}`
}

const positiveMinutes = (minutes: number) => (minutes > 0 ? formatMinutes(minutes) : '-')

export function WorkStatusSection() {
  const [month, setMonth] = useState(() => firstOfMonth(new Date()))
  const [refresh, setRefresh] = useState(0)
  const [records, setRecords] = useState<MonthRecords | null>(null)
  const [loadedAt, setLoadedAt] = useState('')
  const [loading, setLoading] = useState(false)
  const [error, setError] = useState('')

  useEffect(() => {
    let current = true
    const yymm = buildYymm(month)
    setLoading(true)
    setError('')
    void (async () => {
      try {
        const { sabun } = await ensureWorkApiSession()
        const [summary, daily, absences, afk, leaves] = await Promise.all([
          fetchWorkSummary(yymm),
          fetchDailyWorkRecords(sabun, yymm),
          fetchAbsenceRecords(sabun, yymm),
          fetchAfkRecords(sabun, yymm),
          fetchLeaveRecords(sabun, yymm),
        ])
        // A load for a month the user has left behind is dropped.
        if (!current) return
        setRecords({ summary, daily, absences, afk, leaves })
        const now = new Date()
        setLoadedAt(`${now.getHours()}시 ${String(now.getMinutes()).padStart(2, '0')}분`)
      } catch (failure) {
        if (!current) return
        setRecords(null)
        setError(workApiMessage(failure))
      } finally {
        if (current) setLoading(false)
      }
    })()
    return () => {
      current = false
    }
  }, [month, refresh])

  return (
    <div className="work-section">
      <div className="task-settings-note">VAZ 계정으로 로그인해 내 근태 기록을 조회합니다. 월 요약과 일별 출퇴근, 휴가 사용 기록을 보여주며 모두 조회 전용입니다.</div>
      <WorkApiToolbar
        label={formatMonthLabel(month)}
        isCurrent={month.getTime() === firstOfMonth(new Date()).getTime()}
        previousTitle="이전 달"
        nextTitle="다음 달"
        currentLabel="이번 달"
        onStep={(step) => setMonth(firstOfMonth(month, step))}
        onCurrent={() => setMonth(firstOfMonth(new Date()))}
        loading={loading}
        onReload={() => setRefresh((n) => n + 1)}
        count={records ? `실근무일수: ${records.daily.length}, 조회시간: ${loadedAt}` : null}
      />
      {error && (
        <div className="report-error" role="alert">
          {error}
        </div>
      )}
      {records && <MonthView month={month} records={records} />}
    </div>
  )
}

function MonthView({ month, records }: { month: Date; records: MonthRecords }) {
  const { summary, daily, absences, afk, leaves } = records
  return (
    <>
      {summary ? (
        <dl className="work-summary" aria-label="월 요약">
          {[
            ['적정 근무시간', `${summary.properWorkingHours}시간`],
            ['실 근무시간', formatMinutes(summary.totalMinutes)],
            ['이석시간', formatMinutes(summary.leaveMinutes)],
            ['근무시간비율', `${summary.workingHoursRatio}%`],
          ].map(([label, value]) => (
            <div key={label} className="work-summary-item">
              <dt>{label}</dt>
              <dd>{value}</dd>
            </div>
          ))}
          {summary.status && <span className={`work-status-badge ${STATUS_CLASS[summary.status] ?? 'ok'}`}>{summary.status}</span>}
        </dl>
      ) : (
        <div className="qor-integration-empty">이 달의 근태 집계가 아직 없습니다.</div>
      )}
      {daily.length > 0 && (
        <>
          <div className="task-settings-group-head">일별 근무 및 이석 현황</div>
          <WorkStatusChart days={buildWorkChartDays(month.getFullYear(), month.getMonth() + 1, daily, afk)} />
        </>
      )}
      <div className="task-settings-group-head">일별 출퇴근</div>
      {daily.length === 0 ? (
        <div className="qor-integration-empty">해당 월의 출퇴근 기록이 없습니다.</div>
      ) : (
        <table className="report-table work-table" aria-label="일별 출퇴근">
          <thead>
            <tr>
              {['날짜', '출근', '퇴근', '근무시간', '연장', '이석', '부재'].map((head) => (
                <th key={head}>{head}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {daily.map((record) => {
              const absence = absenceText(record, absences)
              return (
                <tr key={record.yymmdd} className={record.absence ? 'work-absence' : undefined}>
                  <td>{formatWorkDate(record.yymmdd)}</td>
                  <td>{formatStampHm(record.goTime)}</td>
                  <td>{formatStampHm(record.leaveTime)}</td>
                  <td>{record.absence ? '-' : formatMinutes(record.workMinutes)}</td>
                  <td>{positiveMinutes(record.overtimeMinutes)}</td>
                  <td>{positiveMinutes(record.afkMinutes)}</td>
                  <td title={absence}>{absence}</td>
                </tr>
              )
            })}
          </tbody>
        </table>
      )}
      <div className="task-settings-group-head">휴가 사용 기록</div>
      {leaves.length === 0 ? (
        <div className="qor-integration-empty">해당 월에 신청한 휴가가 없습니다.</div>
      ) : (
        <table className="report-table work-table" aria-label="휴가 사용 기록">
          <thead>
            <tr>
              {['신청일', '기간', '분류', '사용 개수'].map((head) => (
                <th key={head}>{head}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {leaves.map((record, index) => (
              <tr key={index}>
                <td>{formatWorkDateIso(record.applyDate)}</td>
                <td>{leavePeriod(record)}</td>
                <td>{record.category}</td>
                <td>{record.count}개</td>
              </tr>
            ))}
            <tr className="work-total">
              <td colSpan={3}>합계</td>
              <td>{leaveTotalCount(leaves)}개</td>
            </tr>
          </tbody>
        </table>
      )}
    </>
  )
}
