/// Activity history grouped per menu, and the text the AI reads it as.
import type { QorHistoryEntry } from './qorHistory'

export const CONTEXT_MAX_MENUS = 40
export const CONTEXT_MAX_DETAIL = 100

export interface MenuSummary {
  label: string
  count: number
  first: string
  last: string
}

/// The menu name, else the command, else "(이름 없음)".
export function itemLabel(entry: QorHistoryEntry): string {
  return entry.menu?.trim() || entry.cmd || '(이름 없음)'
}

/// The menu name as the view shows it, "-" when there is none.
export function menuLabel(entry: QorHistoryEntry): string {
  return entry.menu?.trim() || '-'
}

/// Groups by label: the most used first, equal counts by the earliest first use.
export function summarizeByMenu(entries: readonly QorHistoryEntry[], label: (entry: QorHistoryEntry) => string = itemLabel): MenuSummary[] {
  const groups = new Map<string, MenuSummary>()
  for (const entry of entries) {
    const name = label(entry)
    const group = groups.get(name)
    if (!group) groups.set(name, { label: name, count: 1, first: entry.time, last: entry.time })
    else {
      group.count += 1
      if (entry.time < group.first) group.first = entry.time
      if (entry.time > group.last) group.last = entry.time
    }
  }
  return [...groups.values()].sort((a, b) => b.count - a.count || (a.first < b.first ? -1 : a.first > b.first ? 1 : 0))
}

/// The context handed to the AI for the entries of a period, with an optional menu filter.
export function buildQorHistoryContext(entries: readonly QorHistoryEntry[], options: { from: string; to: string; menu?: string }): string {
  const period = options.from === options.to ? options.from : `${options.from} ~ ${options.to}`
  const filter = options.menu ? ` (메뉴 '${options.menu}' 필터)` : ''
  if (entries.length === 0) {
    return `QORS 접속 이력을 조회했지만 ${period}${filter} 기간에 기록이 없다. 기록을 지어내지 말고, 해당 기간에 사용 이력이 없다고 알려라.`
  }
  const sorted = [...entries].sort((a, b) => (a.date + a.time < b.date + b.time ? -1 : a.date + a.time > b.date + b.time ? 1 : 0))
  const groups = summarizeByMenu(sorted)
  const lines = [
    `아래는 사용자의 QORS(루모라 업무 시스템) 접속 이력이다. 기간: ${period}${filter}. 총 ${sorted.length}건, 사용한 메뉴 ${groups.length}종. 이 목록에 실제로 있는 내용만 근거로 답하고, 없는 메뉴·시각·업무를 지어내지 마라. 일일업무보고를 요청받으면 메뉴별 사용 내역을 업무 단위로 묶어 정리하라.`,
    '[메뉴별 사용 건수]',
    ...groups.slice(0, CONTEXT_MAX_MENUS).map((group) => `- ${group.label}: ${group.count}건 (${group.first} ~ ${group.last})`),
  ]
  if (groups.length > CONTEXT_MAX_MENUS) lines.push(`- …외 ${groups.length - CONTEXT_MAX_MENUS}종 생략`)
  lines.push('[시간순 상세]')
  for (const entry of sorted.slice(0, CONTEXT_MAX_DETAIL)) {
    lines.push(`- ${entry.date} ${entry.time} ${itemLabel(entry)}${entry.cmd ? ` [${entry.cmd}]` : ''}`)
  }
  if (sorted.length > CONTEXT_MAX_DETAIL) lines.push(`- …외 ${sorted.length - CONTEXT_MAX_DETAIL}건 생략 (위 메뉴별 집계는 전체 건수를 반영한다)`)
  return lines.join('\n')
}
