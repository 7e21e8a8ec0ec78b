import { LogIn } from 'lucide-react'
import { useEffect, useRef, useState, type FormEvent, type PointerEvent, type RefObject } from 'react'
import { api } from '../../data/api'
import { errorText } from '../../data/errorText'
import { qorLogin } from '../../integrations/company/qorLogin'
import './company.css'

export interface LoginModalProps {
  onClose(): void
  /// A successful login: the trimmed company code and id, the token and the password as typed.
  onLogin(companyId: string, loginId: string, token: string, password: string): void
}

interface AccountFieldProps {
  label: string
  field: RefObject<HTMLInputElement | null>
  value: string
  disabled: boolean
  onChange(value: string): void
}

/// A text field of the account, typed as it is: no correction, no capitals.
function AccountField({ label, field, value, disabled, onChange }: AccountFieldProps) {
  return (
    <label className="login-field">
      <span>{label}</span>
      <input
        ref={field}
        type="text"
        value={value}
        disabled={disabled}
        autoComplete="off"
        autoCorrect="off"
        autoCapitalize="off"
        spellCheck={false}
        onChange={(event) => onChange(event.target.value)}
      />
    </label>
  )
}

/// The company login. It stores nothing itself; the workspace keeps the login it hands over.
export function LoginModal({ onClose, onLogin }: LoginModalProps) {
  const [companyId, setCompanyId] = useState('')
  const [loginId, setLoginId] = useState('')
  const [password, setPassword] = useState('')
  const [busy, setBusy] = useState(false)
  const [error, setError] = useState('')
  const companyField = useRef<HTMLInputElement>(null)
  const idField = useRef<HTMLInputElement>(null)
  const passwordField = useRef<HTMLInputElement>(null)
  const latestClose = useRef(onClose)
  latestClose.current = onClose

  useEffect(() => {
    companyField.current?.focus()
    let open = true
    api.getAppSettings().then(
      (settings) => {
        if (!open) return
        // What the user typed meanwhile stays.
        const company = companyField.current?.value || settings.qor_company_id.trim()
        const id = idField.current?.value || settings.qor_login_id.trim()
        setCompanyId(company)
        setLoginId(id)
        const first = !company ? companyField : !id ? idField : passwordField
        first.current?.focus()
      },
      () => undefined,
    )
    return () => {
      open = false
    }
  }, [])

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return
      event.preventDefault()
      latestClose.current()
    }
    window.addEventListener('keydown', onKey)
    return () => window.removeEventListener('keydown', onKey)
  }, [])

  const canSubmit = companyId.trim() !== '' && loginId.trim() !== '' && password !== '' && !busy

  async function submit(event?: FormEvent) {
    event?.preventDefault()
    if (!canSubmit) return
    setError('')
    setBusy(true)
    const company = companyId.trim()
    const id = loginId.trim()
    try {
      const token = await qorLogin(company, id, password)
      onLogin(company, id, token, password)
    } catch (failure) {
      setError(errorText(failure))
      setBusy(false)
    }
  }

  const pressOutside = (event: PointerEvent) => {
    if (event.target === event.currentTarget) onClose()
  }

  return (
    <div className="task-modal-overlay" onPointerDown={pressOutside}>
      <form className="task-modal login-modal" role="dialog" aria-label="Lumora Login (QORS)" onSubmit={(event) => void submit(event)}>
        <div className="task-modal-header">
          <LogIn size={16} />
          <h3>Lumora Login (QORS)</h3>
          <button type="button" className="task-modal-close" aria-label="닫기" onClick={onClose}>
            ✕
          </button>
        </div>
        <AccountField label="회사아이디" field={companyField} value={companyId} disabled={busy} onChange={setCompanyId} />
        <AccountField label="아이디" field={idField} value={loginId} disabled={busy} onChange={setLoginId} />
        <label className="login-field">
          <span>패스워드</span>
          <input ref={passwordField} type="password" value={password} disabled={busy} onChange={(event) => setPassword(event.target.value)} />
        </label>
        {error && <div className="task-settings-error">{error}</div>}
        <button type="submit" className="task-settings-save login-submit" disabled={!canSubmit}>
          {busy ? '로그인 중...' : '로그인'}
        </button>
      </form>
    </div>
  )
}
