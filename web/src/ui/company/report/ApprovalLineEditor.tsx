/// The approval line of the daily report: who approves, agrees or is copied, picked from the
/// intranet's employee directory. Every change is stored at once.
import { ArrowDown, ArrowUp, LoaderCircle, Plus, Trash2, X } from 'lucide-react'
import { useEffect, useRef, useState, type MouseEvent } from 'react'
import { errorText } from '../../../data/errorText'
import { getAppSettings, updateAppSettings } from '../../../data/settings/settingsStore'
import {
  APPROVAL_KINDS,
  approvalKindLabel,
  isSameApprovalTarget,
  moveApprovalEntry,
  parseApprovalLine,
  serializeApprovalLine,
  type ApprovalEntry,
  type ApprovalKind,
} from '../../../integrations/vaz/approvalLine'
import { employeeSubLabel, fetchEmployees, searchEmployees, type Employee } from '../../../integrations/vaz/employeeDirectory'

// Buttons of the picker keep the focus in the search, so its result panel stays open.
const keepFocus = (event: MouseEvent) => event.preventDefault()

type Directory = { state: 'idle' } | { state: 'loading' } | { state: 'failed'; message: string } | { state: 'ready'; employees: Employee[] }

function SearchResults({ directory, query, line, kind, onRetry, onPick }: {
  directory: Directory
  query: string
  line: readonly ApprovalEntry[]
  kind: ApprovalKind
  onRetry(): void
  onPick(employee: Employee): void
}) {
  if (directory.state === 'loading' || directory.state === 'idle') {
    return (
      <div className="approval-results-note">
        <LoaderCircle size={12} className="spin" aria-hidden="true" /> 사원 목록을 가져오는 중…
      </div>
    )
  }
  if (directory.state === 'failed') {
    return (
      <div className="approval-results-note">
        <span className="report-error">{directory.message}</span>
        <button type="button" className="qor-room-btn" onMouseDown={keepFocus} onClick={onRetry}>
          다시 시도
        </button>
      </div>
    )
  }
  if (!query.trim()) return <div className="approval-results-note">이름·사번·부서를 입력하면 사원이 표시됩니다.</div>
  const matches = searchEmployees(directory.employees, query)
  if (matches.length === 0) return <div className="approval-results-note">검색 결과가 없습니다.</div>
  return (
    <ul className="approval-results" aria-label="사원 검색 결과">
      {matches.map((employee) => {
        const taken = line.some((entry) => isSameApprovalTarget(entry, kind, employee.sabun))
        return (
          <li key={`${employee.sabun}:${employee.name}`}>
            <button type="button" className="approval-result" disabled={taken} onMouseDown={keepFocus} onClick={() => onPick(employee)}>
              <span className="approval-name">{employee.name}</span>
              <span className="report-meta">{employeeSubLabel(employee)}</span>
              <span className="report-meta">{taken ? '등록됨' : employee.sabun}</span>
            </button>
          </li>
        )
      })}
    </ul>
  )
}

export function ApprovalLineEditor() {
  const [line, setLine] = useState<readonly ApprovalEntry[] | null>(null)
  const [open, setOpen] = useState(false)
  const [kind, setKind] = useState<ApprovalKind>('approve')
  const [query, setQuery] = useState('')
  const [focused, setFocused] = useState(false)
  const [directory, setDirectory] = useState<Directory>({ state: 'idle' })
  // A line that could not be stored is not the one a submission sends: say so until a save goes through.
  const [saveError, setSaveError] = useState<string | null>(null)
  const search = useRef<HTMLInputElement>(null)
  const alive = useRef(true)

  useEffect(() => {
    alive.current = true
    getAppSettings().then(
      (settings) => alive.current && setLine(parseApprovalLine(settings.qor_report_approval_line ?? '')),
      () => alive.current && setLine([]),
    )
    return () => {
      alive.current = false
    }
  }, [])

  useEffect(() => {
    if (open) search.current?.focus()
  }, [open])

  const loadDirectory = (force: boolean) => {
    setDirectory({ state: 'loading' })
    fetchEmployees(force).then(
      (employees) => alive.current && setDirectory({ state: 'ready', employees }),
      (failure: unknown) => alive.current && setDirectory({ state: 'failed', message: errorText(failure) }),
    )
  }

  const store = (next: readonly ApprovalEntry[]) => {
    if (next === line) return
    setLine(next)
    updateAppSettings({ qor_report_approval_line: serializeApprovalLine(next) }).then(
      () => alive.current && setSaveError(null),
      (failure: unknown) => alive.current && setSaveError(`결재선을 저장하지 못했습니다: ${errorText(failure)}`),
    )
  }

  const toggle = () => {
    if (open) return setOpen(false)
    setQuery('')
    setOpen(true)
    if (directory.state !== 'ready') loadDirectory(false)
  }

  if (!line) return null
  const lastIndex = line.length - 1

  return (
    <div className="approval-line">
      <div className="report-head">
        결재선
        <button type="button" className="qor-room-btn approval-toggle" onClick={toggle}>
          {open ? <X size={12} aria-hidden="true" /> : <Plus size={12} aria-hidden="true" />}
          {open ? '닫기' : '결재선 추가하기'}
        </button>
      </div>
      {saveError && (
        <div className="report-error" role="alert">
          {saveError}
        </div>
      )}
      {open && (
        <div className="approval-picker">
          <div className="approval-kinds" role="group" aria-label="결재 구분">
            {APPROVAL_KINDS.map((entry) => (
              <button
                type="button"
                key={entry.kind}
                className={entry.kind === kind ? 'qor-room-btn approval-kind active' : 'qor-room-btn approval-kind'}
                aria-pressed={entry.kind === kind}
                onMouseDown={keepFocus}
                onClick={() => setKind(entry.kind)}
              >
                {entry.label}
              </button>
            ))}
          </div>
          <input
            ref={search}
            className="report-input"
            aria-label="사원 검색"
            placeholder="사원 검색 (이름·사번·부서)"
            value={query}
            onFocus={() => setFocused(true)}
            onBlur={() => setFocused(false)}
            onChange={(event) => setQuery(event.target.value)}
          />
          {focused && (
            <SearchResults
              directory={directory}
              query={query}
              line={line}
              kind={kind}
              onRetry={() => loadDirectory(true)}
              onPick={(employee) => {
                store([...line, { kind, sabun: employee.sabun, name: employee.name, dept: employee.dept, position: employee.position }])
                setQuery('')
              }}
            />
          )}
        </div>
      )}
      {line.length === 0 ? (
        <div className="qor-integration-empty">등록된 결재선이 없습니다. 한 번 등록하면 이후 보고서 작성에도 그대로 남습니다.</div>
      ) : (
        <>
          <div className="report-meta">위에서부터 먼저 결재하고 맨 아래가 최종결재권자입니다. 참조는 맨 아래에 둘 수 없습니다.</div>
          <ol className="approval-entries" aria-label="결재선">
            {line.map((entry, index) => (
              <li
                key={`${entry.kind}:${entry.sabun}:${entry.name}`}
                className="approval-entry"
                title={`${entry.name} ${employeeSubLabel(entry)} (${entry.sabun})`}
              >
                <span className="approval-order">{index + 1}</span>
                <span className={`approval-kind-label approval-kind-${entry.kind}`}>{approvalKindLabel(entry.kind)}</span>
                <span className="approval-name">{entry.name}</span>
                <span className="report-meta">{employeeSubLabel(entry)}</span>
                {index === lastIndex && <span className="approval-final">최종결재권자</span>}
                <span className="approval-entry-actions">
                  <button type="button" className="report-chip-remove" title="위로" aria-label="위로" disabled={index === 0} onClick={() => store(moveApprovalEntry(line, index, -1))}>
                    <ArrowUp size={12} aria-hidden="true" />
                  </button>
                  <button type="button" className="report-chip-remove" title="아래로" aria-label="아래로" disabled={index === lastIndex} onClick={() => store(moveApprovalEntry(line, index, 1))}>
                    <ArrowDown size={12} aria-hidden="true" />
                  </button>
                  <button type="button" className="report-chip-remove" title="결재선에서 삭제" aria-label="결재선에서 삭제" onClick={() => store(line.filter((_, at) => at !== index))}>
                    <Trash2 size={12} aria-hidden="true" />
                  </button>
                </span>
              </li>
            ))}
          </ol>
        </>
      )}
    </div>
  )
}
