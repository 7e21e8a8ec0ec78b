/// Today's events of the chosen Google calendars.
import { eventTimeLabel, fetchTodayCalendar } from '../../../integrations/google/todaySources'
import { DailyReportToolbar, ReportError, ReportNote } from './DailyReportToolbar'
import { useDailyReport } from './useDailyReport'

export function ReportCalendarSection() {
  const { today, data, loading, error, fetchedAt, reload } = useDailyReport(fetchTodayCalendar)
  const count = data ? data.groups.reduce((sum, group) => sum + group.events.length, 0) : 0
  return (
    <div className="report-section">
      <ReportNote>
        {'오늘(' + today + ') 일정입니다. 구글연동 탭에서 표시할 캘린더로 고른 캘린더만 조회하며, 홈 화면 캘린더와 같은 기준입니다.'}
      </ReportNote>
      <DailyReportToolbar loading={loading} onReload={reload} count={`${count}건`} fetchedAt={fetchedAt} />
      <ReportError error={error} />
      {data && data.calendarCount === 0 && (
        <div className="qor-integration-empty">표시할 캘린더가 선택되어 있지 않습니다. 구글연동 탭에서 하나 이상 선택하세요.</div>
      )}
      {data && data.calendarCount > 0 && count === 0 && <div className="qor-integration-empty">오늘 일정이 없습니다.</div>}
      {data?.groups.map(({ calendar, events }) => (
        <div key={calendar.id}>
          <div className="report-head">
            <span className="google-calendar-dot" style={{ background: calendar.color || 'var(--accent-blue)' }} />
            {calendar.title || calendar.id}
            <span className="report-head-count">{`${events.length}건`}</span>
          </div>
          <table className="report-table">
            <thead>
              <tr>
                <th>시각</th>
                <th>제목</th>
                <th>장소</th>
              </tr>
            </thead>
            <tbody>
              {events.map((event) => (
                <tr key={event.id}>
                  <td>{eventTimeLabel(event)}</td>
                  <td>{event.title || '(제목 없음)'}</td>
                  <td>{event.location}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      ))}
    </div>
  )
}
