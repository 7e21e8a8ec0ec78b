/// Today's activity-history tab: menus used, then every entry in time order, 500 at a time.
import { useEffect, useState } from 'react'
import { getTodayQorHistory } from '../../../integrations/company/qorHistoryCache'
import { menuLabel, summarizeByMenu } from '../../../integrations/company/qorHistorySummary'
import { DailyReportToolbar, ReportError, ReportNote } from './DailyReportToolbar'
import { useDailyReport } from './useDailyReport'

export const PAGE_SIZE = 500

export function ReportQorsSection() {
  // The rows already shown stay under an error: they are still today's cache.
  const { today, data: entries, loading, error, fetchedAt, reload } = useDailyReport(getTodayQorHistory, { keepDataOnError: true })
  const [shown, setShown] = useState(PAGE_SIZE)
  useEffect(() => setShown(PAGE_SIZE), [entries])

  const total = entries?.length ?? 0
  const rest = total - Math.min(shown, total)
  return (
    <div className="report-section">
      <ReportNote>
        오늘({today}) QORS에서 사용한 메뉴 기록입니다. 새로고침하면 마지막으로 받은 시각 이후의 기록만 추가로 가져옵니다. 사내망에서만 조회할 수
        있습니다. 업무요청게시판 조회 이력(dailyWorkList)은 제외 하였습니다.
      </ReportNote>
      <DailyReportToolbar loading={loading} onReload={reload} count={`${total}건`} fetchedAt={fetchedAt} />
      <ReportError error={error} />
      {entries && !error && total === 0 && <div className="qor-integration-empty">오늘 접속 이력이 없습니다.</div>}
      {entries && total > 0 && (
        <>
          <div className="report-head">메뉴별 사용</div>
          <table className="report-table" aria-label="메뉴별 사용">
            <thead>
              <tr>
                <th>메뉴</th>
                <th>건수</th>
                <th>처음</th>
                <th>마지막</th>
              </tr>
            </thead>
            <tbody>
              {summarizeByMenu(entries, menuLabel).map((group) => (
                <tr key={group.label}>
                  <td>{group.label}</td>
                  <td>{group.count}</td>
                  <td>{group.first}</td>
                  <td>{group.last}</td>
                </tr>
              ))}
            </tbody>
          </table>
          <div className="report-head">
            시간순 기록{total > PAGE_SIZE && <span className="report-head-count">{`${Math.min(shown, total)} / ${total}`}</span>}
          </div>
          <table className="report-table" aria-label="시간순 기록">
            <thead>
              <tr>
                <th>시각</th>
                <th>메뉴</th>
                <th>CMD</th>
                <th>Model</th>
              </tr>
            </thead>
            <tbody>
              {entries.slice(0, shown).map((entry, index) => (
                <tr key={index}>
                  <td>{entry.time}</td>
                  <td title={menuLabel(entry)}>{menuLabel(entry)}</td>
                  <td title={entry.cmd}>{entry.cmd}</td>
                  <td title={entry.model}>{entry.model}</td>
                </tr>
              ))}
            </tbody>
          </table>
          {rest > 0 && (
            <button type="button" className="qor-room-btn report-more" onClick={() => setShown((count) => count + PAGE_SIZE)}>
              {`더보기 (${Math.min(PAGE_SIZE, rest)}건 더 · 남은 ${rest}건)`}
            </button>
          )}
        </>
      )}
    </div>
  )
}
