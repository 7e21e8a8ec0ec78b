import { LoaderCircle, RefreshCw } from 'lucide-react'

export interface DailyReportToolbarProps {
  loading: boolean
  onReload(): void
  count: string
  fetchedAt: string
}

/// The refresh button and the count line above a data tab.
export function DailyReportToolbar({ loading, onReload, count, fetchedAt }: DailyReportToolbarProps) {
  return (
    <div className="report-toolbar">
      <button type="button" className="qor-room-btn report-reload" onClick={onReload} disabled={loading}>
        {loading ? <LoaderCircle size={12} className="spin" aria-hidden="true" /> : <RefreshCw size={12} aria-hidden="true" />}
        새로고침
      </button>
      <span className="report-count">
        {count}
        {fetchedAt && ` · ${fetchedAt} 기준`}
      </span>
    </div>
  )
}

/// The description line every data tab starts with.
export function ReportNote({ children }: { children: React.ReactNode }) {
  return <div className="task-settings-note">{children}</div>
}

/// A data tab's error line, when there is one.
export function ReportError({ error }: { error: string | null }) {
  return error ? (
    <div className="report-error" role="alert">
      {error}
    </div>
  ) : null
}
