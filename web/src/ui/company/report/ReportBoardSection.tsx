/// Today's work-request board activity of the five company servers.
import { getTodayBoard } from '../../../integrations/company/qorsBoard'
import {
  BADGE_LABELS,
  countPosts,
  postBadges,
  sumSummaries,
  summaryLabel,
  type BoardPost,
} from '../../../integrations/company/qorsBoardReport'
import { QORS_BOARD_ALIASES } from '../../../integrations/company/qorsServers'
import { timeLabel } from '../../../integrations/google/todaySources'
import { BoardText } from '../BoardText'
import { useExpandedRows } from './useExpandedRows'
import { DailyReportToolbar, ReportError, ReportNote } from './DailyReportToolbar'
import { useDailyReport } from './useDailyReport'

/// The time for a post registered today, else its date.
function regLabel(regDate: string, today: string): string {
  return regDate.slice(0, 10) === today ? timeLabel(regDate) : regDate.slice(0, 10)
}

function PostDetail({ post }: { post: BoardPost }) {
  return (
    <>
      <BoardText text={post.content} />
      {post.endDate && <div className="report-meta">{`완료: ${post.endDate}${post.elapsedTime ? ` · 소요 ${post.elapsedTime}` : ''}`}</div>}
      {post.replies.map((reply, index) => (
        <div key={index} className={reply.isToday ? 'report-reply report-reply-today' : 'report-reply'}>
          <div className="report-reply-head">
            {reply.writeNm}
            {reply.isMine ? ' (나)' : ''}
            {reply.title ? ` — ${reply.title}` : ''} {reply.regDate.slice(0, 10)} {timeLabel(reply.regDate)}
            {reply.isToday && <span className="report-badge">오늘</span>}
          </div>
          <BoardText text={reply.content} />
        </div>
      ))}
    </>
  )
}

export function ReportBoardSection() {
  const { today, data, loading, error, fetchedAt, reload } = useDailyReport((now) => getTodayBoard(now))
  const rows = useExpandedRows()
  const posts = data ? countPosts(data.reports) : 0
  return (
    <div className="report-section">
      <ReportNote>
        {`오늘(${today}) ${QORS_BOARD_ALIASES.join('·')} 서버의 업무요청 게시판에서 신규 접수·완료 처리·댓글 응대가 있었던 글입니다. 조회할 때마다 저장된 루모라 계정으로 각 서버에 로그인합니다. `}
        <b>사내망에서만</b> 조회할 수 있습니다.
      </ReportNote>
      <DailyReportToolbar loading={loading} onReload={reload} count={data ? `${posts}건` : ''} fetchedAt={fetchedAt} />
      {data && posts > 0 && <div className="report-summary">{summaryLabel(sumSummaries(data.reports))}</div>}
      <ReportError error={error} />
      {data && data.failures.length > 0 && (
        <div className="report-error">{`일부 서버 조회 실패 — ${data.failures.map((failure) => `${failure.alias}: ${failure.message}`).join(' / ')}`}</div>
      )}
      {data && posts === 0 && <div className="qor-integration-empty">오늘 업무요청 게시판 활동이 없습니다.</div>}
      {data?.reports
        .filter(({ report }) => report.clients.some((client) => client.boards.length > 0))
        .map(({ alias, report }) => (
          <div key={alias} className="report-server" data-alias={alias}>
            <div className="report-head">
              {alias}
              <span className="report-head-count">{summaryLabel(report.summary)}</span>
            </div>
            <table className="report-table report-expandable" aria-label={`${alias} 게시판`}>
              <thead>
                <tr>
                  <th>등록</th>
                  <th>제목</th>
                  <th>구분</th>
                  <th>상태</th>
                  <th>작성</th>
                  <th>댓글</th>
                </tr>
              </thead>
              <tbody>
                {report.clients
                  .filter((client) => client.boards.length > 0)
                  .flatMap((client) => [
                    <tr key={`client-${client.clientCd}`} className="report-client">
                      <td colSpan={6}>{client.clientNm || client.clientCd}</td>
                    </tr>,
                    ...client.boards.flatMap((post) => {
                      const key = `${alias}\u0000${client.clientCd}\u0000${post.boardSeq}`
                      const expanded = rows.isOpen(key)
                      return [
                        <tr key={key} className="report-row" aria-expanded={expanded} onClick={() => rows.toggle(key)}>
                          <td>{regLabel(post.regDate, today)}</td>
                          <td>
                            <span className="report-marker">{expanded ? '▾' : '▸'}</span>
                            {post.title || '(제목 없음)'}
                            {postBadges(post).map((badge) => (
                              <span key={badge} className={`report-badge report-badge-${badge}`}>
                                {BADGE_LABELS[badge]}
                              </span>
                            ))}
                          </td>
                          <td>{post.qorStatusNm}</td>
                          <td>{post.processNm}</td>
                          <td>{`${post.writeNm}${post.isMyPost ? ' (나)' : ''}`}</td>
                          <td>{post.replies.length > 0 ? `${post.replies.length}개` : ''}</td>
                        </tr>,
                        expanded && (
                          <tr key={`${key}-detail`} className="report-detail">
                            <td colSpan={6}>
                              <PostDetail post={post} />
                            </td>
                          </tr>
                        ),
                      ]
                    }),
                  ])}
              </tbody>
            </table>
          </div>
        ))}
    </div>
  )
}
