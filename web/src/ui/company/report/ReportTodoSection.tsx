/// Today's finished tasks of Google and of the application.
import { dueDateLabel } from '../../../integrations/google/todaySources'
import { fetchTodayReportTasks } from '../../../integrations/report/reportTasks'
import { DailyReportToolbar, ReportError, ReportNote } from './DailyReportToolbar'
import { useDailyReport } from './useDailyReport'

export function ReportTodoSection() {
  const { today, data, loading, error, fetchedAt, reload } = useDailyReport(fetchTodayReportTasks)
  const items = data?.items ?? []
  const failures = data?.failures ?? []
  return (
    <div className="report-section">
      <ReportNote>
        {'오늘(' +
          today +
          ') 완료한 구글 할일과 앱 할일입니다. 구글의 모든 리스트와 앱의 전역 할일·모든 폴더의 세부 할일을 조회합니다. 완료 날짜가 없는 항목은 제외됩니다.'}
      </ReportNote>
      <DailyReportToolbar loading={loading} onReload={reload} count={`${items.length}건`} fetchedAt={fetchedAt} />
      <ReportError error={error} />
      {failures.map((failure) => (
        <ReportError key={failure.source} error={`${failure.source}: ${failure.message}`} />
      ))}
      {data && items.length === 0 && failures.length < 2 && (
        <div className="qor-integration-empty">
          {failures.length === 1 ? '조회에 성공한 할일 중 오늘 완료한 항목이 없습니다.' : '오늘 완료한 할 일이 없습니다.'}
        </div>
      )}
      {items.length > 0 && (
        <>
          <div className="report-head">
            오늘 완료<span className="report-head-count">{`${items.length}건`}</span>
          </div>
          <table className="report-table" aria-label="오늘 완료">
            <thead>
              <tr>
                <th>제목</th>
                <th>출처</th>
                <th>리스트·폴더</th>
                <th>기한</th>
                <th>메모</th>
              </tr>
            </thead>
            <tbody>
              {items.map((item) => (
                <tr key={item.key}>
                  <td className="report-done">{item.title}</td>
                  <td>{item.source}</td>
                  <td>{item.listTitle}</td>
                  <td>{dueDateLabel(item.due)}</td>
                  <td className="report-notes">{item.notes}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </>
      )}
    </div>
  )
}
