/// Today's in-house requests of the user, each row opening its body and replies.
import { useEffect, useState } from 'react'
import { getMySabun, getTodayRequests, isRegisteredToday } from '../../../integrations/company/reqBoard'
import { timeLabel } from '../../../integrations/google/todaySources'
import { BoardText } from '../BoardText'
import { useExpandedRows } from './useExpandedRows'
import { DailyReportToolbar, ReportError, ReportNote } from './DailyReportToolbar'
import { useDailyReport } from './useDailyReport'

export function ReportRequestSection() {
  const { today, data, loading, error, fetchedAt, reload } = useDailyReport(() => getTodayRequests())
  const [mySabun, setMySabun] = useState('')
  const rows = useExpandedRows()

  useEffect(() => {
    let alive = true
    void getMySabun().then((sabun) => alive && setMySabun(sabun))
    return () => {
      alive = false
    }
  }, [])

  return (
    <div className="report-section">
      <ReportNote>
        오늘({today}) 내가 등록했거나 처리를 맡은 사내요청입니다. 오늘 가져간 요청과 오늘 댓글을 단 요청은 등록일이 예전이어도 함께 나옵니다. 줄을
        누르면 본문과 댓글이 펼쳐집니다. <b>사내망에서만</b> 조회할 수 있습니다.
      </ReportNote>
      <DailyReportToolbar loading={loading} onReload={reload} count={data ? `${data.length}건` : ''} fetchedAt={fetchedAt} />
      <ReportError error={error} />
      {data && data.length === 0 && <div className="qor-integration-empty">오늘 해당하는 사내요청이 없습니다.</div>}
      {data && data.length > 0 && (
        <table className="report-table report-expandable" aria-label="사내요청">
          <thead>
            <tr>
              <th>등록</th>
              <th>제목</th>
              <th>댓글</th>
            </tr>
          </thead>
          <tbody>
            {data.map((request, index) => {
              // Rows are told apart by registration date and title; equal ones open together.
              const key = `${request.reqdate}\u0000${request.title}`
              const expanded = rows.isOpen(key)
              return [
                <tr key={`row-${index}`} className="report-row" aria-expanded={expanded} onClick={() => rows.toggle(key)}>
                  <td>{isRegisteredToday(request.reqdate, today) ? timeLabel(request.reqdate) : request.reqdate.slice(0, 10)}</td>
                  <td>
                    <span className="report-marker">{expanded ? '▾' : '▸'}</span>
                    {request.title || '(제목 없음)'}
                  </td>
                  <td>{request.replyList.length > 0 ? `${request.replyList.length}개` : ''}</td>
                </tr>,
                expanded && (
                  <tr key={`detail-${index}`} className="report-detail">
                    <td colSpan={3}>
                      <BoardText text={request.content} />
                      {request.replyList.map((reply, replyIndex) => (
                        <div key={replyIndex} className="report-reply">
                          <div className="report-reply-head">
                            {reply.sabun}
                            {mySabun && reply.sabun === mySabun ? ' (나)' : ''} {reply.regDate}
                          </div>
                          <BoardText text={reply.content} />
                        </div>
                      ))}
                    </td>
                  </tr>
                ),
              ]
            })}
          </tbody>
        </table>
      )}
    </div>
  )
}
