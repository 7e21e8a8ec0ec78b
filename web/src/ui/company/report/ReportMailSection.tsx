/// Today's received and sent mail.
import type { GmailSummary } from '../../../integrations/google/gmailApi'
import { fetchTodayMail, MAIL_LIMIT, mailPersonLabel, timeLabel } from '../../../integrations/google/todaySources'
import { DailyReportToolbar, ReportError, ReportNote } from './DailyReportToolbar'
import { useDailyReport } from './useDailyReport'

export interface MailTableProps {
  title: string
  personHead: string
  mails: GmailSummary[]
  person(mail: GmailSummary): string
}

export function MailTable({ title, personHead, mails, person }: MailTableProps) {
  return (
    <div>
      <div className="report-head">
        {title}
        <span className="report-head-count">{`${mails.length}건`}</span>
      </div>
      {mails.length === 0 ? (
        <div className="qor-integration-empty">없습니다.</div>
      ) : (
        <table className="report-table" aria-label={title}>
          <thead>
            <tr>
              <th>시각</th>
              <th>{personHead}</th>
              <th>제목</th>
              <th>내용</th>
            </tr>
          </thead>
          <tbody>
            {mails.map((mail) => (
              <tr key={mail.id}>
                <td>{timeLabel(mail.date)}</td>
                <td>{person(mail)}</td>
                <td className={mail.unread ? 'report-unread' : undefined}>{mail.subject || '(제목 없음)'}</td>
                <td>{mail.snippet}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </div>
  )
}

export function ReportMailSection() {
  const { today, data, loading, error, fetchedAt, reload } = useDailyReport(fetchTodayMail)
  return (
    <div className="report-section">
      <ReportNote>
        {'오늘(' +
          today +
          ') 주고받은 메일입니다. 탭을 열면 자동으로 한 번 조회하고, 새로고침하면 다시 가져옵니다. 받은 메일·보낸 메일 각각 최대 ' +
          MAIL_LIMIT +
          '건까지 보여줍니다.'}
      </ReportNote>
      <DailyReportToolbar
        loading={loading}
        onReload={reload}
        count={`받은 ${data?.received.length ?? 0}건 · 보낸 ${data?.sent.length ?? 0}건`}
        fetchedAt={fetchedAt}
      />
      <ReportError error={error} />
      {data?.truncated && <div className="task-settings-note">오늘 메일이 많아 일부만 표시했습니다. 전체는 Gmail에서 확인하세요.</div>}
      {data && (
        <>
          <MailTable title="받은 메일" personHead="보낸사람" mails={data.received} person={(mail) => mailPersonLabel(mail.from)} />
          <MailTable title="보낸 메일" personHead="받는사람" mails={data.sent} person={(mail) => mailPersonLabel(mail.to)} />
        </>
      )}
    </div>
  )
}
