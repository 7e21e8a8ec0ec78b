/// The dialog that shares a note: my share id, recipient search as the user types, ids added
/// directly, who already has the note, and the upload with its progress.
import { Loader2, Share2, UserPlus, X } from 'lucide-react'
import { useEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from 'react'
import { createPortal } from 'react-dom'
import { errorText } from '../../data/errorText'
import { getShareIdentity, isValidShareUserId, searchShareUsers, shareNote, ShareAuthError } from '../../data/share/shareClient'
import { recordShared } from '../../data/share/shareState'
import { useSharedNoteState } from './useShareState'

export const SEARCH_DEBOUNCE_MS = 300

export interface ShareNoteModalProps {
  noteUid: string
  title: string
  content: string
  onClose(): void
  onShared(recipientCount: number, skippedFileCount: number): void
  container?: Element | null
}

const LOGIN_HINT = '사이드바 하단에서 루모라 로그인 후 다시 시도해 주세요.'

export function ShareNoteModal({ noteUid, title, content, onClose, onShared, container }: ShareNoteModalProps) {
  const [myId, setMyId] = useState<string | null>(null)
  const [identityError, setIdentityError] = useState('')
  const [query, setQuery] = useState('')
  const [results, setResults] = useState<string[]>([])
  const [searching, setSearching] = useState(false)
  const [picked, setPicked] = useState<string[]>([])
  const [sending, setSending] = useState(false)
  const [progress, setProgress] = useState('')
  const [error, setError] = useState('')
  const dialog = useRef<HTMLDivElement>(null)
  const field = useRef<HTMLInputElement>(null)
  // The text whose answer may still be shown; older answers are dropped.
  const asked = useRef('')
  const existing = useSharedNoteState(noteUid)?.share.toUserIds ?? []
  const latest = useRef({ sending, onClose })
  latest.current = { sending, onClose }

  useEffect(() => {
    dialog.current?.focus()
    let open = true
    getShareIdentity().then(
      (identity) => {
        if (!open) return
        setMyId(identity.userId)
        requestAnimationFrame(() => field.current?.focus())
      },
      (failure: unknown) => open && setIdentityError(errorText(failure)),
    )
    return () => {
      open = false
    }
  }, [])

  useEffect(() => {
    const text = query.trim()
    asked.current = text
    if (!myId || !text) {
      setResults([])
      setSearching(false)
      return
    }
    setSearching(true)
    const timer = setTimeout(() => {
      searchShareUsers(text).then(
        (ids) => {
          if (asked.current !== text) return
          setResults(ids.filter((id) => id !== myId))
          setError('')
          setSearching(false)
        },
        (failure: unknown) => {
          if (asked.current !== text) return
          setError(errorText(failure))
          setSearching(false)
        },
      )
    }, SEARCH_DEBOUNCE_MS)
    return () => clearTimeout(timer)
  }, [query, myId])

  const close = () => {
    if (!latest.current.sending) latest.current.onClose()
  }

  useEffect(() => {
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key !== 'Escape' || event.isComposing) return
      event.preventDefault()
      event.stopPropagation()
      close()
    }
    window.addEventListener('keydown', onKey, true)
    return () => window.removeEventListener('keydown', onKey, true)
  }, [])

  const isExisting = (id: string) => existing.includes(id)
  const listed = results.filter((id) => !isExisting(id))
  const text = query.trim()
  const listedHas = (value: string) => listed.some((id) => id.toLowerCase() === value.toLowerCase())
  const directOffered = text !== '' && text !== myId && !isExisting(text) && isValidShareUserId(text) && !listedHas(text) && !searching

  const add = (raw: string) => {
    const id = raw.trim()
    if (!id || id === myId || isExisting(id) || !isValidShareUserId(id)) return
    setPicked((now) => (now.includes(id) ? now : [...now, id]))
    setQuery('')
    field.current?.focus()
  }
  const toggle = (id: string) => {
    if (picked.includes(id)) setPicked((now) => now.filter((other) => other !== id))
    else add(id)
  }

  const onFieldKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter' || event.nativeEvent.isComposing) return
    event.preventDefault()
    if (listed.length === 1) add(listed[0])
    else if (listedHas(text) || directOffered) add(text)
  }

  const send = async () => {
    if (picked.length === 0 || sending) return
    setSending(true)
    setError('')
    try {
      const result = await shareNote({ noteUid, title, content, toUserIds: picked }, setProgress)
      recordShared(noteUid, title, content, result)
      onShared(result.toUserIds.length, result.skippedFiles)
      onClose()
    } catch (failure) {
      setSending(false)
      setProgress('')
      if (failure instanceof ShareAuthError) {
        setMyId(null)
        setIdentityError(failure.message)
      } else setError(errorText(failure))
    }
  }

  // The dialog is portalled out of the editor frame, but React still bubbles its presses there.
  const pressOutside = (event: PointerEvent) => {
    event.stopPropagation()
    if (event.target === event.currentTarget) close()
  }

  const alreadyShared = existing.length > 0
  const primaryLabel = sending
    ? '공유 중…'
    : picked.length === 0
      ? '공유'
      : alreadyShared
        ? `${picked.length}명 추가 공유`
        : `${picked.length}명에게 공유`
  const noIdentity = myId === null

  const view = (
    <div className="task-modal-overlay" onPointerDown={pressOutside}>
      <div ref={dialog} className="task-modal share-modal" role="dialog" aria-label="메모 공유" tabIndex={-1}>
        <div className="task-modal-header">
          <Share2 size={16} />
          <h3>메모 공유 — {title.trim() || '(제목 없음)'}</h3>
          <button type="button" className="task-modal-close" aria-label="닫기" onClick={close}>
            ✕
          </button>
        </div>
        <div className="share-modal-body">
          {identityError ? (
            <>
              <div className="share-error">{identityError}</div>
              <div className="share-hint">{LOGIN_HINT}</div>
            </>
          ) : (
            <>
              {alreadyShared ? (
                <>
                  <div className="share-hint">추가로 공유할 루모라 아이디를 검색해 추가하세요. 공유 중인 메모는 수정하면 잠시 뒤 서버에 자동으로 갱신됩니다.</div>
                  <div className="share-selected-chips share-existing">
                    <span className="share-existing-label">현재 {existing.length}명에게 공유 중</span>
                    {existing.map((id) => (
                      <span key={id} className="share-chip">
                        {id}
                      </span>
                    ))}
                  </div>
                </>
              ) : (
                <div className="share-hint">
                  공유할 루모라 아이디를 검색해 추가하세요. 본문과 첨부 이미지가 암호화 없이 서버에 저장되며, 받는 사람은 공유 메모 화면에서 볼 수 있습니다.
                </div>
              )}
              {picked.length > 0 && (
                <div className="share-selected-chips">
                  {picked.map((id) => (
                    <span key={id} className="share-chip">
                      {id}
                      <button type="button" title="제외" disabled={sending} onClick={() => setPicked((now) => now.filter((other) => other !== id))}>
                        <X size={11} />
                      </button>
                    </span>
                  ))}
                </div>
              )}
              <div className="share-search">
                <input
                  ref={field}
                  className="qor-room-input"
                  placeholder="아이디 검색"
                  value={query}
                  disabled={sending || noIdentity}
                  onChange={(event) => setQuery(event.target.value)}
                  onKeyDown={onFieldKey}
                />
                {searching && <Loader2 size={14} className="spin share-search-spin" />}
              </div>
              <div className="share-results">
                {listed.map((id) => (
                  <button
                    type="button"
                    key={id}
                    className={picked.includes(id) ? 'share-result-row picked' : 'share-result-row'}
                    disabled={sending}
                    onClick={() => toggle(id)}
                  >
                    {id}
                    {picked.includes(id) && <span className="share-result-picked">추가됨</span>}
                  </button>
                ))}
                {directOffered && (
                  <button type="button" className="share-result-row share-result-add" disabled={sending} onClick={() => add(text)}>
                    <UserPlus size={13} />
                    {`'${text}' 아이디로 직접 추가`}
                  </button>
                )}
                {!text && listed.length === 0 && <div className="share-results-empty">검색어를 입력하면 아이디 목록이 나타납니다.</div>}
                {text && !searching && listed.length === 0 && !directOffered && <div className="share-results-empty">검색 결과가 없습니다.</div>}
              </div>
              {error && <div className="share-error">{error}</div>}
              {sending && progress && (
                <div className="share-progress">
                  <Loader2 size={13} className="spin" />
                  {progress}
                </div>
              )}
            </>
          )}
        </div>
        <div className="qor-room-modal-actions">
          <button type="button" className="qor-room-btn" disabled={sending} onClick={close}>
            취소
          </button>
          <button
            type="button"
            className="qor-room-btn qor-room-btn-primary"
            disabled={picked.length === 0 || sending || noIdentity}
            onClick={() => void send()}
          >
            {primaryLabel}
          </button>
        </div>
      </div>
    </div>
  )
  return createPortal(view, container ?? document.body)
}
