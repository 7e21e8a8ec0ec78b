/// Linking the intranet portal account: a login check with the portal, whose profile is kept with
/// the id and password for the daily report's submission and the other intranet services.
import { CircleCheck } from 'lucide-react'
import { useEffect, useRef, useState } from 'react'
import { getAppSettings, updateAppSettings } from '../../data/settings/settingsStore'
import { parseVazAccount, serializeVazAccount, vazLogin, type VazAccount } from '../../integrations/vaz/vazAccount'

type Action = 'link' | 'unlink' | null

export const PASSWORD_FOR_NEW_ID = '다른 아이디로 연동하려면 패스워드를 입력하세요.'

const ACCOUNT_ROWS: readonly [label: string, field: keyof VazAccount][] = [
  ['이름', 'name'],
  ['사번', 'sabun'],
  ['부서', 'dept'],
  ['이메일', 'email'],
  ['전화', 'phone'],
  ['아이디', 'id'],
]

export function VazIntegrationSection({ onStatusChange }: { onStatusChange?(linked: boolean): void }) {
  const [loaded, setLoaded] = useState(false)
  const [account, setAccount] = useState<VazAccount | null>(null)
  const [loginId, setLoginId] = useState('')
  const [password, setPassword] = useState('')
  const [hasStoredPassword, setHasStoredPassword] = useState(false)
  // The id the stored password belongs to; another id never gets it.
  const [storedId, setStoredId] = useState('')
  const [action, setAction] = useState<Action>(null)
  const [message, setMessage] = useState('')
  const [error, setError] = useState('')
  const alive = useRef(true)
  const statusChange = useRef(onStatusChange)
  statusChange.current = onStatusChange

  useEffect(() => {
    alive.current = true
    getAppSettings().then(
      (settings) => {
        if (!alive.current) return
        const stored = parseVazAccount(settings.vaz_account ?? '')
        setAccount(stored)
        setLoginId(settings.vaz_login_id ?? '')
        setStoredId((settings.vaz_login_id ?? '').trim())
        setHasStoredPassword((settings.vaz_password ?? '') !== '')
        setLoaded(true)
        statusChange.current?.(stored !== null)
      },
      () => alive.current && setLoaded(true),
    )
    return () => {
      alive.current = false
    }
  }, [])

  if (!loaded) return null

  const running = action !== null
  const storedPasswordFits = hasStoredPassword && loginId.trim() === storedId
  const canLink = loginId.trim() !== '' && (password !== '' || storedPasswordFits) && !running

  const link = async () => {
    if (!canLink) return
    setAction('link')
    setMessage('')
    setError('')
    const id = loginId.trim()
    try {
      // An empty input means the stored password of the same id; it is read only to make the request.
      const settings = password ? null : await getAppSettings()
      const secret = password || (settings && (settings.vaz_login_id ?? '').trim() === id ? (settings.vaz_password ?? '') : '')
      if (!secret) throw new Error(PASSWORD_FOR_NEW_ID)
      const linked = await vazLogin(id, secret)
      await updateAppSettings({ vaz_login_id: id, vaz_password: secret, vaz_account: serializeVazAccount(linked) })
      if (!alive.current) return
      setAccount(linked)
      setLoginId(id)
      setPassword('')
      setStoredId(id)
      setHasStoredPassword(true)
      setMessage('연동되었습니다.')
      statusChange.current?.(true)
    } catch (failure) {
      if (alive.current) setError((failure instanceof Error && failure.message) || 'VAZ 연동에 실패했습니다.')
    } finally {
      if (alive.current) setAction(null)
    }
  }

  const unlink = async () => {
    if (running || !window.confirm('저장된 VAZ 아이디·패스워드와 연동 정보를 지웁니다.')) return
    setAction('unlink')
    setMessage('')
    setError('')
    try {
      await updateAppSettings({ vaz_login_id: '', vaz_password: '', vaz_account: '' })
      if (!alive.current) return
      setAccount(null)
      setLoginId('')
      setPassword('')
      setStoredId('')
      setHasStoredPassword(false)
      statusChange.current?.(false)
    } catch {
      if (alive.current) setError('연결 해제에 실패했습니다.')
    } finally {
      if (alive.current) setAction(null)
    }
  }

  const linkLabel = action === 'link' ? '연동 중…' : account ? '다시 연동' : '연동하기'
  return (
    <div className="web-access-section">
      <div className="web-access-meta">사내 VAZ 계정을 연동합니다.</div>
      <div className="task-settings-row">
        <label htmlFor="vaz-login-id">아이디</label>
        <input
          id="vaz-login-id"
          type="text"
          value={loginId}
          disabled={running}
          autoCapitalize="off"
          autoCorrect="off"
          autoComplete="off"
          spellCheck={false}
          onChange={(event) => setLoginId(event.target.value)}
        />
      </div>
      <div className="task-settings-row">
        <label htmlFor="vaz-password">패스워드</label>
        <input
          id="vaz-password"
          type="password"
          value={password}
          disabled={running}
          placeholder={storedPasswordFits ? '••••••' : '미설정'}
          onChange={(event) => setPassword(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter' && !event.nativeEvent.isComposing) void link()
          }}
        />
      </div>
      <div className="web-access-actions">
        <button type="button" className="task-settings-save" disabled={!canLink} onClick={() => void link()}>
          {linkLabel}
        </button>
        {account && (
          <button type="button" className="qor-room-btn" disabled={running} onClick={() => void unlink()}>
            {action === 'unlink' ? '해제 중…' : '연결 해제'}
          </button>
        )}
        {password === '' && hasStoredPassword && (
          <span className="web-access-meta">{storedPasswordFits ? '저장된 패스워드로 연동합니다' : PASSWORD_FOR_NEW_ID}</span>
        )}
      </div>
      {message && <div className="task-settings-saved">{message}</div>}
      {error && (
        <div className="web-access-error" role="alert">
          {error}
        </div>
      )}
      {account && (
        <>
          <div className="web-access-status vaz-account-name">
            <CircleCheck size={14} aria-hidden="true" className="qor-menu-check" />
            {account.name || account.id}
            {account.sabun && ` (${account.sabun})`}
          </div>
          <dl className="qor-claims" aria-label="VAZ 계정">
            {ACCOUNT_ROWS.map(([label, field]) => (
              <div className="qor-claim-row" key={field}>
                <dt>{label}</dt>
                <dd>{account[field] || '-'}</dd>
              </div>
            ))}
          </dl>
        </>
      )}
    </div>
  )
}
