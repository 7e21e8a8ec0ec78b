/// The integration page's menu and the daily report's sub-tabs.

export type IntegrationTabId = 'qors' | 'google' | 'vaz' | 'report' | 'meetingRoom' | 'workStatus' | 'inhouseReq'

export interface MenuEntry {
  id: IntegrationTabId
  label: string
}

export const MENU_SECTIONS: readonly { title: string; entries: readonly MenuEntry[] }[] = [
  {
    title: '연동',
    entries: [
      { id: 'qors', label: 'QORS' },
      { id: 'google', label: '구글' },
      { id: 'vaz', label: 'VAZ' },
    ],
  },
  {
    title: '기능',
    entries: [
      { id: 'report', label: '일일업무보고' },
      { id: 'meetingRoom', label: '회의실 조회/예약' },
      { id: 'workStatus', label: '내 근무현황' },
      { id: 'inhouseReq', label: '사내요청' },
    ],
  },
]

export const INTEGRATION_TAB_LABELS: Readonly<Record<IntegrationTabId, string>> = Object.fromEntries(
  MENU_SECTIONS.flatMap((section) => section.entries.map((entry) => [entry.id, entry.label])),
) as Record<IntegrationTabId, string>

export type ReportTabId = 'manual' | 'qors' | 'mail' | 'calendar' | 'todo' | 'internal' | 'board' | 'git'

export const REPORT_TABS: readonly { id: ReportTabId; label: string }[] = [
  { id: 'manual', label: '작성' },
  { id: 'qors', label: 'QORS' },
  { id: 'mail', label: '메일' },
  { id: 'calendar', label: '캘린더' },
  { id: 'todo', label: '할일' },
  { id: 'internal', label: '사내요청' },
  { id: 'board', label: '업무요청 게시판' },
  { id: 'git', label: 'Git' },
]
