/// The shared-notes page: the notes I shared and the notes others shared with me, a selected note's
/// body with its images, and cancelling a share for one recipient or all of them.
import { Loader2, LogIn, RefreshCw, Share2, X } from 'lucide-react'
import { useEffect, useRef, useState } from 'react'
import { errorText } from '../../data/errorText'
import { getServerBase } from '../../data/settings/settingsStore'
import { rewriteSharedImageUrls } from '../../data/share/shareAttachments'
import { cancelShare, getShareBody, groupBySender, listInbox, ShareAuthError, type Share, type ShareBody } from '../../data/share/shareClient'
import { applyCancel, refreshSentShares } from '../../data/share/shareState'
import { preserveBlankLines } from '../../data/textHelpers'
import { Markdown } from '../markdown/Markdown'
import { useSentShares } from './useShareState'

export interface SharedNotesPageProps {
  userId: string | null
  onClose(): void
  onOpenLogin(): void
  onConfirm(message: string, kind: 'delete'): Promise<boolean>
}

const MINE = 'mine'
const ALL = '*'

function pad(value: number): string {
  return String(value).padStart(2, '0')
}

/// An ISO time as local "YYYY-MM-DD HH:MM"; "" when unreadable.
export function fmtWhen(iso: string): string {
  const date = new Date(iso)
  if (!iso || Number.isNaN(date.getTime())) return ''
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())} ${pad(date.getHours())}:${pad(date.getMinutes())}`
}

export function SharedNotesPage({ userId, onClose, onOpenLogin, onConfirm }: SharedNotesPageProps) {
  const sent = useSentShares()
  const [inbox, setInbox] = useState<Share[]>([])
  const [loading, setLoading] = useState(false)
  const [error, setError] = useState('')
  const [loginError, setLoginError] = useState('')
  const [view, setView] = useState<string>(MINE)
  const [selectedId, setSelectedId] = useState<string | null>(null)
  const [body, setBody] = useState<ShareBody | null>(null)
  const [bodyLoading, setBodyLoading] = useState(false)
  const [bodyError, setBodyError] = useState('')
  const [serverBase, setServerBase] = useState('')
  const [cancelling, setCancelling] = useState<string | null>(null)
  const bodies = useRef(new Map<string, { updatedAt: string; body: ShareBody }>())
  const selection = useRef<string | null>(null)
  const contentPane = useRef<HTMLDivElement>(null)
  const latestClose = useRef(onClose)
  latestClose.current = onClose

  const takeFailure = (failure: unknown) => {
    if (failure instanceof ShareAuthError) setLoginError(failure.message)
    else setError(errorText(failure))
  }

  const load = async () => {
    if (!userId) return
    setLoading(true)
    setError('')
    setLoginError('')
    try {
      const [received, , base] = await Promise.all([listInbox(), refreshSentShares(), getServerBase()])
      setInbox(received)
      setServerBase(base)
    } catch (failure) {
      takeFailure(failure)
    } finally {
      setLoading(false)
    }
  }

  useEffect(() => {
    void load()
  }, [userId])

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') latestClose.current()
    }
    window.addEventListener('keydown', onKey)
    return () => window.removeEventListener('keydown', onKey)
  }, [])

  const senders = groupBySender(inbox)
  const senderGone = view !== MINE && !senders.some((sender) => sender.userId === view)
  const shownView = senderGone ? MINE : view
  useEffect(() => {
    if (senderGone) choose(MINE)
  }, [senderGone])

  const mine = shownView === MINE
  const list: Share[] = mine ? sent.map((entry) => entry.share) : inbox.filter((share) => share.fromUserId === shownView)
  const selected = list.find((share) => share.shareId === selectedId) ?? null

  function select(shareId: string | null) {
    selection.current = shareId
    setSelectedId(shareId)
    setBodyError('')
    if (shareId === null) {
      setBody(null)
      return
    }
    const share = list.find((candidate) => candidate.shareId === shareId)
    const cached = bodies.current.get(shareId)
    if (cached && share && cached.updatedAt === share.updatedAt) {
      setBody(cached.body)
      setBodyLoading(false)
      return
    }
    setBody(null)
    setBodyLoading(true)
    getShareBody(shareId).then(
      (loaded) => {
        if (share) bodies.current.set(shareId, { updatedAt: share.updatedAt, body: loaded })
        if (selection.current !== shareId) return
        setBody(loaded)
        setBodyLoading(false)
        contentPane.current?.scrollTo?.({ top: 0 })
      },
      (failure: unknown) => {
        if (selection.current !== shareId) return
        setBodyError(errorText(failure))
        setBodyLoading(false)
      },
    )
  }

  function choose(next: string) {
    setView(next)
    select(null)
  }

  const cancel = async (share: Share, recipient?: string) => {
    const noteTitle = share.title.trim() || '(제목 없음)'
    const message =
      recipient === undefined
        ? `'${noteTitle}' 메모의 공유를 모두 취소할까요? 받은 사람 모두에게서 사라집니다.`
        : `'${noteTitle}' 메모의 ${recipient} 공유를 취소할까요?`
    if (!(await onConfirm(message, 'delete'))) return
    setCancelling(recipient ?? ALL)
    setError('')
    try {
      await cancelShare(share.shareId, recipient)
      bodies.current.delete(share.shareId)
      const remaining = applyCancel(share.shareId, recipient)
      if (remaining.length > 0) setBody((now) => (now && now.shareId === share.shareId ? { ...now, toUserIds: remaining } : now))
      else if (selection.current === share.shareId) select(null)
    } catch (failure) {
      takeFailure(failure)
    } finally {
      setCancelling(null)
    }
  }

  const header = (
    <div className="task-settings-head">
      <Share2 size={16} aria-hidden="true" />
      <h2>공유 메모</h2>
      {userId && !loginError && (
        <button type="button" className="share-refresh" title="서버에서 다시 불러오기" onClick={() => void load()}>
          <RefreshCw size={14} className={loading ? 'spin' : undefined} />
        </button>
      )}
      <button type="button" className="task-modal-close" aria-label="닫기" onClick={onClose}>
        ✕
      </button>
    </div>
  )

  if (!userId || loginError) {
    return (
      <div className="task-settings-page share-page">
        {header}
        <div className="share-empty">
          <LogIn size={28} />
          <div>{loginError || '루모라 로그인이 필요합니다.'}</div>
          <div>공유 메모는 루모라 아이디 기준으로 주고받습니다.</div>
          <button type="button" className="qor-room-btn qor-room-btn-primary" onClick={onOpenLogin}>
            루모라 로그인
          </button>
        </div>
      </div>
    )
  }

  const recipients = selected ? (body?.shareId === selected.shareId && body.toUserIds ? body.toUserIds : selected.toUserIds) : []

  return (
    <div className="task-settings-page share-page">
      {header}
      <div className="task-settings-layout">
        <nav className="task-settings-menu" aria-label="공유 메모 목록">
          <button type="button" className={mine ? 'task-settings-menu-item active' : 'task-settings-menu-item'} onClick={() => choose(MINE)}>
            내 메모
            {sent.length > 0 && <span className="share-menu-count">{sent.length}</span>}
          </button>
          <div className="share-section-head">나에게 공유한 사용자</div>
          {senders.map((sender) => (
            <button
              type="button"
              key={sender.userId}
              className={shownView === sender.userId ? 'task-settings-menu-item active' : 'task-settings-menu-item'}
              title={`최근 ${fmtWhen(sender.latest)}`}
              onClick={() => choose(sender.userId)}
            >
              {sender.userId}
              <span className="share-menu-count">{sender.count}</span>
            </button>
          ))}
          {senders.length === 0 && !loading && <div className="share-empty">받은 메모가 없습니다.</div>}
        </nav>
        <div className="share-list">
          {loading && list.length === 0 ? (
            <div className="share-empty">
              <Loader2 size={16} className="spin" />
              불러오는 중…
            </div>
          ) : (
            list.map((share) => (
              <div
                key={share.shareId}
                className={share.shareId === selectedId ? 'share-row active' : 'share-row'}
                role="button"
                tabIndex={0}
                onClick={() => select(share.shareId)}
              >
                <div className="share-row-title">{share.title.trim() || '(제목 없음)'}</div>
                <div className="share-row-sub">
                  {[
                    fmtWhen(share.updatedAt),
                    mine ? `받는 사람 ${share.toUserIds.length}명` : `${(share.bodyChars ?? 0).toLocaleString()}자`,
                    share.files?.length ? `이미지 ${share.files.length}` : '',
                  ]
                    .filter(Boolean)
                    .join(' · ')}
                </div>
              </div>
            ))
          )}
          {!loading && list.length === 0 && (
            <div className="share-empty">
              {mine ? '내가 공유한 메모가 없습니다. 메모 편집 창의 ⋮ 메뉴에서 공유하기를 누르세요.' : '공유된 메모가 없습니다.'}
            </div>
          )}
          {error && <div className="share-error">{error}</div>}
        </div>
        <div className="share-content" ref={contentPane}>
          {selected ? (
            <>
              <div className="share-content-head">
                <div className="share-content-title">{selected.title.trim() || '(제목 없음)'}</div>
                <div className="share-content-meta">
                  {mine ? `내가 공유 · ${fmtWhen(selected.updatedAt)}` : `${selected.fromUserId} 님이 공유 · ${fmtWhen(selected.updatedAt)}`}
                </div>
                {mine && (
                  <div className="share-recipients">
                    받는 사람
                    {recipients.map((recipient) => (
                      <span key={recipient} className="share-chip">
                        {recipient}
                        <button
                          type="button"
                          title={`${recipient} 공유 취소`}
                          disabled={cancelling !== null}
                          onClick={() => void cancel(selected, recipient)}
                        >
                          <X size={11} />
                        </button>
                      </span>
                    ))}
                    <button type="button" className="share-cancel" disabled={cancelling !== null} onClick={() => void cancel(selected)}>
                      {cancelling === ALL ? '취소 중…' : '전체 공유 취소'}
                    </button>
                  </div>
                )}
              </div>
              {bodyLoading ? (
                <div className="share-empty">
                  <Loader2 size={16} className="spin" />
                  본문 불러오는 중…
                </div>
              ) : bodyError ? (
                <div className="share-error">{bodyError}</div>
              ) : (
                body && (
                  <Markdown
                    className="share-md"
                    text={preserveBlankLines(
                      rewriteSharedImageUrls(
                        body.body ?? '',
                        selected.shareId,
                        serverBase,
                        (body.files ?? []).map((file) => file.name),
                      ),
                    )}
                  />
                )
              )}
            </>
          ) : (
            <div className="share-empty">왼쪽 목록에서 메모를 선택하세요.</div>
          )}
        </div>
      </div>
    </div>
  )
}
