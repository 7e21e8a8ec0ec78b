import { Briefcase, Check } from 'lucide-react'
import { useEffect, useMemo, useState, type ComponentType } from 'react'
import { getAppSettings } from '../../data/settings/settingsStore'
import { decodeJwtPayload, formatClaimValue } from '../../integrations/company/jwt'
import { getGoogleConnection } from '../../integrations/google/googleAuth'
import { parseVazAccount } from '../../integrations/vaz/vazAccount'
import { GoogleIntegrationSection } from '../integrations/GoogleIntegrationSection'
import { MeetingRoomSection } from './meetingRoom/MeetingRoomSection'
import { ApprovalLineEditor } from './report/ApprovalLineEditor'
import { ReportBoardSection } from './report/ReportBoardSection'
import { ReportCalendarSection } from './report/ReportCalendarSection'
import { ReportGitSection } from './report/ReportGitSection'
import { ReportMailSection } from './report/ReportMailSection'
import { ReportManualSection } from './report/ReportManualSection'
import { ReportQorsSection } from './report/ReportQorsSection'
import { ReportRequestSection } from './report/ReportRequestSection'
import { ReportTodoSection } from './report/ReportTodoSection'
import { MENU_SECTIONS, REPORT_TABS, type IntegrationTabId, type ReportTabId } from './integrationTabs'
import { InhouseRequestSection } from './inhouse/InhouseRequestSection'
import { VazIntegrationSection } from './VazIntegrationSection'
import { WorkStatusSection } from './workStatus/WorkStatusSection'
import './company.css'
import './report/report.css'

export interface QorIntegrationPageProps {
  tab: IntegrationTabId
  onTabChange(tab: IntegrationTabId): void
  onClose(): void
  /// The company token; the page shows its claims.
  token: string
}

/// The writing tab with the approval line at its top.
function ReportWritingTab() {
  return <ReportManualSection approvalLine={<ApprovalLineEditor />} />
}

export const REPORT_SECTIONS: Partial<Record<ReportTabId, ComponentType>> = {
  manual: ReportWritingTab,
  qors: ReportQorsSection,
  mail: ReportMailSection,
  calendar: ReportCalendarSection,
  todo: ReportTodoSection,
  internal: ReportRequestSection,
  board: ReportBoardSection,
  git: ReportGitSection,
}

function ClaimRows({ payload }: { payload: Record<string, unknown> | null }) {
  if (!payload) return <div className="task-settings-note">토큰에서 사용자 정보를 읽을 수 없습니다.</div>
  return (
    <dl className="qor-claims">
      {Object.entries(payload).map(([name, value]) => (
        <div className="qor-claim-row" key={name}>
          <dt>{name}</dt>
          <dd>{formatClaimValue(name, value)}</dd>
        </div>
      ))}
    </dl>
  )
}

function ReportTabs({ tab, onTab }: { tab: ReportTabId; onTab(tab: ReportTabId): void }) {
  const entry = REPORT_TABS.find((candidate) => candidate.id === tab)!
  const Section = REPORT_SECTIONS[tab]
  return (
    <>
      <div className="task-settings-note">QORS, 구글, VAZ가 연동되어야 작성이 가능합니다.</div>
      <div className="task-settings-subtabs">
        {REPORT_TABS.map((candidate) => (
          <button
            type="button"
            key={candidate.id}
            className={candidate.id === tab ? 'task-settings-subtab active' : 'task-settings-subtab'}
            onClick={() => onTab(candidate.id)}
          >
            {candidate.label}
          </button>
        ))}
      </div>
      {tab !== 'manual' && <div className="task-settings-group-head">{entry.label}</div>}
      {Section ? <Section /> : <div className="task-settings-note">준비 중입니다.</div>}
    </>
  )
}

/// The integration page: a menu of the work integrations and the daily report, in the settings
/// page's frame.
export function QorIntegrationPage({ tab, onTabChange, onClose, token }: QorIntegrationPageProps) {
  const payload = useMemo(() => decodeJwtPayload(token), [token])
  const [reportTab, setReportTab] = useState<ReportTabId>('manual')
  const [googleConnected, setGoogleConnected] = useState(false)
  const [vazLinked, setVazLinked] = useState(false)
  const checked: Record<string, boolean> = { qors: payload !== null, google: googleConnected, vaz: vazLinked }

  // The stored connections mark the menu on opening, before their entries are ever shown.
  useEffect(() => {
    let alive = true
    void getGoogleConnection().then((connection) => {
      if (alive) setGoogleConnected(connection.connected)
    })
    getAppSettings().then(
      (settings) => alive && setVazLinked(parseVazAccount(settings.vaz_account ?? '') !== null),
      () => undefined,
    )
    return () => {
      alive = false
    }
  }, [])

  const content = () => {
    switch (tab) {
      case 'qors':
        return (
          <>
            <div className="task-settings-group-head">QORS연동</div>
            <ClaimRows payload={payload} />
          </>
        )
      case 'google':
        return (
          <>
            <div className="task-settings-group-head">구글연동</div>
            <GoogleIntegrationSection onStatusChange={setGoogleConnected} />
          </>
        )
      case 'vaz':
        return (
          <>
            <div className="task-settings-group-head">VAZ연동</div>
            <VazIntegrationSection onStatusChange={setVazLinked} />
          </>
        )
      case 'report':
        return <ReportTabs tab={reportTab} onTab={setReportTab} />
      case 'inhouseReq':
        return (
          <>
            <div className="task-settings-group-head">사내요청</div>
            <InhouseRequestSection />
          </>
        )
      case 'meetingRoom':
        return (
          <>
            <div className="task-settings-group-head">회의실 조회/예약</div>
            <MeetingRoomSection />
          </>
        )
      case 'workStatus':
        return (
          <>
            <div className="task-settings-group-head">내 근무현황</div>
            <WorkStatusSection />
          </>
        )
    }
  }

  return (
    <div className="task-settings-page qor-integration-page">
      <div className="task-settings-head">
        <Briefcase size={16} aria-hidden="true" />
        <h2>루모라 통합기능</h2>
        <button type="button" className="task-modal-close" aria-label="닫기" onClick={onClose}>
          ✕
        </button>
      </div>
      <div className="task-settings-layout">
        <nav className="task-settings-menu" aria-label="통합기능 메뉴">
          {MENU_SECTIONS.map((section) => (
            <div key={section.title} className="qor-menu-section">
              <div className="qor-menu-section-title">{section.title}</div>
              {section.entries.map((entry) => (
                <button
                  type="button"
                  key={entry.id}
                  className={entry.id === tab ? 'task-settings-menu-item active' : 'task-settings-menu-item'}
                  aria-current={entry.id === tab ? 'page' : undefined}
                  onClick={() => onTabChange(entry.id)}
                >
                  {entry.label}
                  {checked[entry.id] && <Check size={12} className="qor-menu-check" aria-label="연동됨" />}
                </button>
              ))}
            </div>
          ))}
        </nav>
        <div className="task-settings-content">
          <div className="task-settings-body">{content()}</div>
        </div>
      </div>
    </div>
  )
}
