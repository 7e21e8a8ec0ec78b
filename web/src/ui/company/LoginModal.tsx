import { LogIn } from 'lucide-react'
import { useEffect, useRef, type PointerEvent } from 'react'
import { LoginFields } from './LoginFields'
import { useCompanyLoginForm } from './useCompanyLoginForm'

export interface LoginModalProps {
  onClose(): void
  /// A successful login: the trimmed company code and id, the token and the password as typed.
  onLogin(companyId: string, loginId: string, token: string, password: string): void
}

const DIALOG_LOGIN = { focusAtOnce: true, prefillNeedsCompany: false }

/// The company login. It stores nothing itself; the workspace keeps the login it hands over.
export function LoginModal({ onClose, onLogin }: LoginModalProps) {
  const form = useCompanyLoginForm(onLogin, DIALOG_LOGIN)
  const latestClose = useRef(onClose)
  latestClose.current = onClose

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return
      event.preventDefault()
      latestClose.current()
    }
    window.addEventListener('keydown', onKey)
    return () => window.removeEventListener('keydown', onKey)
  }, [])

  const pressOutside = (event: PointerEvent) => {
    if (event.target === event.currentTarget) onClose()
  }

  return (
    <div className="task-modal-overlay" onPointerDown={pressOutside}>
      <form className="task-modal login-modal" role="dialog" aria-label="Lumora Login (QORS)" onSubmit={(event) => void form.submit(event)}>
        <div className="task-modal-header">
          <LogIn size={16} />
          <h3>Lumora Login (QORS)</h3>
          <button type="button" className="task-modal-close" aria-label="닫기" onClick={onClose}>
            ✕
          </button>
        </div>
        <LoginFields form={form} />
      </form>
    </div>
  )
}
