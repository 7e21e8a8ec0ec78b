/// The "사내요청" menu: the user's open requests on a board of three stages (or the completed ones
/// as a table), moves by drag and drop, the detail of a request and the form for new ones.
import { LoaderCircle, RefreshCw } from 'lucide-react'
import { useEffect, useMemo, useRef, useState } from 'react'
import { formatTimeHm } from '../../../data/localTime'
import { getMySabun } from '../../../integrations/company/reqBoard'
import {
  buildNameMap,
  canDragRequest,
  checkRequestMove,
  defaultPeriod,
  filterRequests,
  isLabsMember,
  type RequestFilter,
} from '../../../integrations/company/inhouseRequestRules'
import {
  fetchInhouseEmployees,
  fetchInhouseRequests,
  moveInhouseRequest,
  type InhouseEmployee,
  type InhouseRequest,
} from '../../../integrations/company/inhouseRequests'
import { COLUMN_LABEL, DOT_CLASS, InhouseBoard, InhouseDoneTable, type DropMark } from './InhouseRequestCards'
import { InhouseRequestDetailModal } from './InhouseRequestDetailModal'
import { InhouseRequestFormModal } from './InhouseRequestFormModal'
import './inhouse.css'

const FILTERS: readonly { value: RequestFilter; label: string }[] = [
  { value: 'all', label: '전체' },
  { value: 'it', label: '전산요청' },
  { value: 'mine', label: '내 요청' },
]

interface Search {
  from: string
  to: string
  keyword: string
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error))

export function InhouseRequestSection() {
  const [period] = useState(() => defaultPeriod(new Date()))
  const [fromInput, setFromInput] = useState(period.from)
  const [toInput, setToInput] = useState(period.to)
  const [keywordInput, setKeywordInput] = useState('')
  const [search, setSearch] = useState<Search>({ ...period, keyword: '' })
  const [mode, setMode] = useState<'kanban' | 'done'>('kanban')
  const [filter, setFilter] = useState<RequestFilter>('all')
  const [mySabun, setMySabun] = useState('')
  const [labsMember, setLabsMember] = useState(false)
  const [dragged, setDragged] = useState<InhouseRequest | null>(null)
  const [dropMark, setDropMark] = useState<DropMark>(null)
  const [moving, setMoving] = useState(false)
  const [requests, setRequests] = useState<InhouseRequest[] | null>(null)
  const [employees, setEmployees] = useState<InhouseEmployee[]>([])
  const [loading, setLoading] = useState(false)
  const [error, setError] = useState('')
  const [loadedAt, setLoadedAt] = useState('')
  const [notice, setNotice] = useState('')
  const [reloads, setReloads] = useState(0)
  const [detail, setDetail] = useState<InhouseRequest | null>(null)
  const [formOpen, setFormOpen] = useState(false)
  const generation = useRef(0)
  const loadedOnce = useRef(false)

  useEffect(() => {
    const current = ++generation.current
    setLoading(true)
    setError('')
    setRequests(null)
    Promise.all([
      fetchInhouseRequests(mode === 'done' ? '4' : '0', search.from, search.to, search.keyword),
      fetchInhouseEmployees(),
      getMySabun(),
    ]).then(
      ([list, staff, sabun]) => {
        if (current !== generation.current) return
        const member = isLabsMember(staff, sabun)
        setRequests(list)
        setEmployees(staff)
        setMySabun(sabun)
        setLabsMember(member)
        setLoadedAt(formatTimeHm(new Date()))
        if (!loadedOnce.current && member) setFilter('it')
        loadedOnce.current = true
        setLoading(false)
      },
      (failure: unknown) => {
        if (current !== generation.current) return
        setError(messageOf(failure))
        setLoading(false)
      },
    )
  }, [mode, search, reloads])

  const names = useMemo(() => buildNameMap(employees), [employees])
  const shown = useMemo(() => (requests ? filterRequests(requests, filter, mySabun) : []), [requests, filter, mySabun])
  const reload = () => setReloads((count) => count + 1)
  const applySearch = () => {
    setNotice('')
    setSearch({ from: fromInput, to: toInput, keyword: keywordInput })
  }

  const endDrag = () => {
    setDragged(null)
    setDropMark(null)
  }
  const dragOver = (stage: string): boolean => {
    if (!dragged) return false
    const verdict = checkRequestMove(dragged, stage, mySabun)
    if (verdict.kind === 'skip') {
      if (dropMark) setDropMark(null)
      return false
    }
    const refusal = verdict.kind === 'error' ? verdict.message : null
    if (dropMark?.stage !== stage || dropMark.refusal !== refusal) setDropMark({ stage, refusal })
    return refusal === null
  }
  const drop = async (stage: string) => {
    const card = dragged
    endDrag()
    if (!card) return
    const verdict = checkRequestMove(card, stage, mySabun)
    if (verdict.kind === 'skip') return
    if (verdict.kind === 'error') {
      setError(verdict.message)
      return
    }
    setMoving(true)
    setError('')
    setNotice('')
    try {
      const { managerFailed } = await moveInhouseRequest(card.seq, verdict.via, mySabun)
      const label = COLUMN_LABEL[verdict.to] ?? verdict.to
      setNotice(`"${card.title}" 요청을 ${label}(으)로 옮겼습니다.${managerFailed ? ' (담당자 지정은 실패했습니다)' : ''}`)
      reload()
    } catch (failure) {
      setError(messageOf(failure))
    } finally {
      setMoving(false)
    }
  }

  return (
    <div className="qor-req-section">
      <div className="task-settings-note">
        VAZ 계정으로 로그인해 사내요청을 조회하고 등록합니다. 기간(기본 1년) 내 모든 요청이 새요청·진행중·마무리로 나뉘어 보이고, 완료보기를 켜면
        완료된 요청만 목록으로 나옵니다. 카드를 누르면 본문과 댓글을 볼 수 있습니다. <b>사내망에서만</b> 사용할 수 있습니다.
      </div>
      <div className="qor-req-toolbar">
        <input type="date" aria-label="시작일" value={fromInput} onChange={(event) => setFromInput(event.target.value)} />
        <span>~</span>
        <input type="date" aria-label="종료일" value={toInput} onChange={(event) => setToInput(event.target.value)} />
        <input
          type="text"
          aria-label="검색어"
          value={keywordInput}
          placeholder="제목·본문·이름 검색"
          onChange={(event) => setKeywordInput(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter' && !event.nativeEvent.isComposing) applySearch()
          }}
        />
        <button type="button" className="qor-room-btn" disabled={loading} onClick={applySearch}>
          검색
        </button>
        <div className="qor-req-filters" role="group" aria-label="보기">
          {FILTERS.map((option) => (
            <button
              type="button"
              key={option.value}
              className={option.value === filter ? 'qor-room-btn active' : 'qor-room-btn'}
              aria-pressed={option.value === filter}
              onClick={() => setFilter(option.value)}
            >
              {option.label}
            </button>
          ))}
        </div>
        <button
          type="button"
          className={mode === 'done' ? 'qor-room-btn active' : 'qor-room-btn'}
          aria-pressed={mode === 'done'}
          onClick={() => {
            setNotice('')
            setMode((now) => (now === 'done' ? 'kanban' : 'done'))
          }}
        >
          완료보기
        </button>
        <button
          type="button"
          className="qor-room-btn qor-room-btn-primary"
          onClick={() => {
            setNotice('')
            setFormOpen(true)
          }}
        >
          요청하기
        </button>
        <button type="button" className="qor-room-btn" aria-label="새로고침" title="새로고침" disabled={loading} onClick={reload}>
          {loading ? <LoaderCircle size={12} className="spin" aria-hidden="true" /> : <RefreshCw size={12} aria-hidden="true" />}
        </button>
        <span className="qor-req-count">
          {requests && `${shown.length}건`}
          {loadedAt && ` · ${loadedAt} 기준`}
        </span>
      </div>
      <div className="qor-req-legend">
        <span>
          <span className={DOT_CLASS.it} aria-hidden="true" />
          전산요청
        </span>
        <span>
          <span className={DOT_CLASS.proc} aria-hidden="true" />
          처리요청
        </span>
        <span>
          <span className={DOT_CLASS.plain} aria-hidden="true" />
          일반요청
        </span>
      </div>
      {notice && <div className="qor-req-notice">{notice}</div>}
      {error && <div className="qor-req-error">{error}</div>}
      {loading && !requests && !error && (
        <div className="qor-req-loading">
          <LoaderCircle size={14} className="spin" aria-hidden="true" /> 사내요청을 불러오는 중…
        </div>
      )}
      {requests && mode === 'kanban' && (
        <InhouseBoard
          requests={shown}
          names={names}
          plainTitles={filter === 'it'}
          canDrag={(request) => !moving && canDragRequest(request, labsMember)}
          dropMark={dropMark}
          onDragStart={setDragged}
          onDragOverStage={dragOver}
          onDragLeaveStage={(stage) => dropMark?.stage === stage && setDropMark(null)}
          onDragEnd={endDrag}
          onDrop={(stage) => void drop(stage)}
          onOpen={setDetail}
        />
      )}
      {requests && mode === 'done' && <InhouseDoneTable requests={shown} names={names} plainTitles={filter === 'it'} onOpen={setDetail} />}
      {detail && (
        <InhouseRequestDetailModal
          request={detail}
          nameOf={names}
          onClose={(replied) => {
            setDetail(null)
            if (replied) reload()
          }}
        />
      )}
      {formOpen && (
        <InhouseRequestFormModal
          employees={employees}
          mySabun={mySabun}
          onClose={() => setFormOpen(false)}
          onDone={(message) => {
            setFormOpen(false)
            setNotice(message)
            reload()
          }}
        />
      )}
    </div>
  )
}
