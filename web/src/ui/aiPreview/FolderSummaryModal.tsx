/// A folder's AI profile with its state, and the regeneration on request; follows scheduled
/// generations while open.
import { FolderOpen, RefreshCw } from 'lucide-react'
import { useCallback, useEffect, useRef, useState } from 'react'
import { getFolderSummaryInfo, regenerateFolderSummary, subscribeFolderSummary, type FolderSummaryInfo } from '../../ai/folderSummary/folderSummaries'
import { formatUpdated } from './formatUpdated'
import { PreviewModalFrame } from './PreviewModalFrame'

export interface FolderSummaryModalProps {
  projectId: number
  onClose(): void
  /// Saves edits still waiting in the caller's editors, so the summary sees them.
  commitPendingEdits(): Promise<unknown>
  container?: HTMLElement | null
}

const FAILED = '폴더 정보 재생성에 실패했습니다'

type Notice = { text: string; error: boolean }

function Spinner() {
  return <span className="meeting-search-spinner" />
}

function ProfileSections({ info }: { info: FolderSummaryInfo }) {
  const { summary } = info
  if (!summary) return <div className="folder-summary-empty">아직 생성된 폴더 정보가 없습니다.</div>
  if (summary.v === 1) {
    return (
      <div className="folder-summary-section legacy">
        <h4>기존 형식 요약</h4>
        <p>{summary.summary}</p>
        <small>재생성하면 용도·카테고리·데이터 형태가 포함된 새 형식으로 바뀝니다.</small>
      </div>
    )
  }
  const { profile } = summary
  const tags = (values: string[]) => (
    <div className="folder-summary-tags">
      {values.map((value) => (
        <span key={value}>{value}</span>
      ))}
    </div>
  )
  const list = (values: string[]) => (
    <ul>
      {values.map((value) => (
        <li key={value}>{value}</li>
      ))}
    </ul>
  )
  return (
    <>
      <div className="folder-summary-section">
        <h4>카테고리</h4>
        <p>{profile.category}</p>
      </div>
      <div className="folder-summary-section">
        <h4>용도</h4>
        <p>{profile.purpose}</p>
      </div>
      <div className="folder-summary-section">
        <h4>데이터 형태</h4>
        {tags(profile.data_types)}
      </div>
      {profile.topics.length > 0 && (
        <div className="folder-summary-section">
          <h4>주요 주제</h4>
          {tags(profile.topics)}
        </div>
      )}
      <div className="folder-summary-section">
        <h4>이 폴더에 보관하기 좋은 메모</h4>
        {list(profile.placement_hints)}
      </div>
      <div className="folder-summary-section">
        <h4>요약</h4>
        {list(profile.summary)}
      </div>
    </>
  )
}

export function FolderSummaryModal(props: FolderSummaryModalProps) {
  const { projectId, commitPendingEdits } = props
  const [info, setInfo] = useState<FolderSummaryInfo | null>(null)
  const [loading, setLoading] = useState(true)
  const [running, setRunning] = useState(false)
  const [notice, setNotice] = useState<Notice | null>(null)
  const sequence = useRef(0)

  const load = useCallback(async () => {
    const mine = ++sequence.current
    setLoading(true)
    try {
      const next = await getFolderSummaryInfo(projectId)
      if (mine === sequence.current) setInfo(next)
    } catch (error) {
      if (mine === sequence.current) setNotice({ text: error instanceof Error ? error.message : String(error), error: true })
    } finally {
      if (mine === sequence.current) setLoading(false)
    }
  }, [projectId])

  useEffect(() => {
    void load()
    return subscribeFolderSummary((folderId) => {
      if (folderId === projectId) void load()
    })
  }, [load, projectId])

  const regenerate = async () => {
    setRunning(true)
    setNotice(null)
    try {
      await commitPendingEdits()
      const result = await regenerateFolderSummary(projectId)
      await load()
      setNotice(result.failed > 0 ? { text: FAILED, error: true } : { text: '현재 폴더 정보를 갱신했습니다', error: false })
    } catch (error) {
      setNotice({ text: (error instanceof Error && error.message) || FAILED, error: true })
      await load()
    } finally {
      setRunning(false)
    }
  }

  const summary = info?.summary ?? null
  return (
    <PreviewModalFrame
      overlayClass="folder-summary-overlay"
      dialogClass="task-modal folder-summary-modal"
      icon={<FolderOpen size={16} />}
      title="폴더 정보"
      busy={running}
      initialFocus="close"
      onClose={props.onClose}
      container={props.container}
    >
      <div className="folder-summary-body">
        {loading && !info ? (
          <div className="folder-summary-state pending">
            <Spinner /> 불러오는 중…
          </div>
        ) : !info ? (
          <div className="folder-summary-empty">폴더 정보를 찾을 수 없습니다.</div>
        ) : (
          <>
            <div className="folder-summary-meta">
              <strong className="folder-summary-name">{info.name}</strong>
              <span className="folder-summary-details">
                {info.path}
                {summary?.v === 2 && summary.updated ? ` · 생성 ${formatUpdated(summary.updated)}` : ''}
              </span>
            </div>
            {info.pending && (
              <div className="folder-summary-state pending">
                <Spinner /> 변경 내용을 반영할 요약이 예약되었거나 생성 중입니다.
              </div>
            )}
            {info.stale && summary?.v === 2 && <div className="folder-summary-state">표시된 정보는 최근 변경 전 내용입니다.</div>}
            {!info.aiConfigured && <div className="folder-summary-state warning">AI 설정 후 폴더 정보를 생성할 수 있습니다.</div>}
            <ProfileSections info={info} />
          </>
        )}
        {notice && <div className={notice.error ? 'folder-summary-notice error' : 'folder-summary-notice'}>{notice.text}</div>}
      </div>
      <div className="task-detail-actions folder-summary-actions">
        <button type="button" className="folder-summary-regenerate" disabled={running || !info} onClick={() => void regenerate()}>
          {running ? (
            <>
              <Spinner /> 재생성 중…
            </>
          ) : (
            <>
              <RefreshCw size={14} /> 현재 폴더 즉시 재생성
            </>
          )}
        </button>
      </div>
    </PreviewModalFrame>
  )
}
