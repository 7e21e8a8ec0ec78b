/// The approval line of the daily report: who approves, agrees or is copied, top entry first and
/// the last entry the final approver; and the portal's form of it.
import { jsonListRecords } from '../../data/settings/jsonSetting'
import { getAppSettings } from '../../data/settings/settingsStore'
import { trimmedText } from '../../data/jsonFields'
import { ServiceError } from '../../data/serviceError'

export type ApprovalKind = 'approve' | 'agree' | 'refer'

export const APPROVAL_KINDS: readonly { kind: ApprovalKind; label: string }[] = [
  { kind: 'approve', label: '결재' },
  { kind: 'agree', label: '합의' },
  { kind: 'refer', label: '참조' },
]

export const KIND_SET: ReadonlySet<string> = new Set(APPROVAL_KINDS.map((entry) => entry.kind))

/// The portal's codes of the kinds.
export const KIND_CODE: Readonly<Record<ApprovalKind, string>> = { approve: '1', refer: '2', agree: '3' }

export interface ApprovalEntry {
  kind: ApprovalKind
  sabun: string
  name: string
  dept: string
  position: string
}

/// A line that cannot be submitted; the message is shown to the user.
export class ApprovalLineError extends ServiceError {
  override name = 'ApprovalLineError'
}

export function approvalKindLabel(kind: string): string {
  return APPROVAL_KINDS.find((entry) => entry.kind === kind)?.label ?? kind
}

/// One person appears once per kind: an entry is told apart by kind and employee number.
export function isSameApprovalTarget(entry: ApprovalEntry, kind: string, sabun: string): boolean {
  return entry.kind === kind && entry.sabun === sabun
}

/// The stored line; unreadable text gives [], entries of an unknown kind or without a name are
/// dropped, and a repeated kind and employee number keeps the first.
export function parseApprovalLine(text: string): ApprovalEntry[] {
  const line: ApprovalEntry[] = []
  for (const record of jsonListRecords(text)) {
    const entry = {
      kind: trimmedText(record.kind) as ApprovalKind,
      sabun: trimmedText(record.sabun),
      name: trimmedText(record.name),
      dept: trimmedText(record.dept),
      position: trimmedText(record.position),
    }
    if (!KIND_SET.has(entry.kind) || !entry.name) continue
    if (line.some((kept) => isSameApprovalTarget(kept, entry.kind, entry.sabun))) continue
    line.push(entry)
  }
  return line
}

export function serializeApprovalLine(line: readonly ApprovalEntry[]): string {
  return JSON.stringify(line.map(({ kind, sabun, name, dept, position }) => ({ kind, sabun, name, dept, position })))
}

/// The line with the entry at `index` moved one place up (-1) or down (+1); the same list when
/// either place is outside it.
export function moveApprovalEntry(line: readonly ApprovalEntry[], index: number, step: -1 | 1): readonly ApprovalEntry[] {
  const target = index + step
  if (index < 0 || index >= line.length || target < 0 || target >= line.length) return line
  const moved = [...line]
  ;[moved[index], moved[target]] = [moved[target], moved[index]]
  return moved
}

/// "{sabun}|{code}" per entry with an employee number, joined with ";".
export function serializeApprovalLineForVaz(line: readonly ApprovalEntry[]): string {
  return line
    .filter((entry) => entry.sabun.trim())
    .map((entry) => `${entry.sabun.trim()}|${KIND_CODE[entry.kind]}`)
    .join(';')
}

/// Why the portal would refuse the line, or null when it can be submitted.
export function validateApprovalLineForVaz(line: readonly ApprovalEntry[]): string | null {
  if (line.length === 0) return '결재선이 비어 있습니다. 작성 탭 위쪽에서 결재선을 먼저 등록하세요.'
  const unnumbered = line.filter((entry) => !entry.sabun.trim())
  if (unnumbered.length > 0) {
    return `사번을 알 수 없는 결재자가 있습니다 — ${unnumbered.map((entry) => entry.name).join(', ')}. 결재선에서 지우고 다시 추가하세요.`
  }
  const last = line[line.length - 1]
  if (last.kind === 'refer') {
    return `맨 아래(최종결재권자) 자리에 참조는 올 수 없습니다 — 현재 ${last.name}(참조). 결재선 순서를 바꾸세요.`
  }
  return null
}

/// "{name}({label})" per entry joined with " → ".
export function formatApprovalOrder(line: readonly ApprovalEntry[]): string {
  return line.map((entry) => `${entry.name}(${approvalKindLabel(entry.kind)})`).join(' → ')
}

/// The stored line in the portal's form with its order text; throws `ApprovalLineError` with the
/// reason (and the current order on a second line) when it cannot be submitted.
export async function loadApprovalLineForSubmit(): Promise<{ serialized: string; order: string }> {
  const line = parseApprovalLine((await getAppSettings()).qor_report_approval_line ?? '')
  const order = formatApprovalOrder(line)
  const reason = validateApprovalLineForVaz(line)
  if (reason) throw new ApprovalLineError(order ? `${reason}\n현재 순서: ${order}` : reason)
  return { serialized: serializeApprovalLineForVaz(line), order }
}
