/// The state of the company login form, shared by the desktop dialog and the phone screen: the
/// stored company code and id prefilled, the button's rule and the login request.
import { useEffect, useRef, useState, type FormEvent, type RefObject } from 'react'
import { api } from '../../data/api'
import { errorText } from '../../data/errorText'
import { qorLogin } from '../../integrations/company/qorLogin'

export interface CompanyLoginOptions {
  /// Focuses the company field at once, before the stored values arrive.
  focusAtOnce: boolean
  /// Prefills nothing unless a company code is stored.
  prefillNeedsCompany: boolean
}

export interface CompanyLoginForm {
  companyId: string
  loginId: string
  password: string
  busy: boolean
  error: string
  /// Both names given (blanks do not count), a password typed (blanks do), and no login running.
  canSubmit: boolean
  fields: { company: RefObject<HTMLInputElement | null>; id: RefObject<HTMLInputElement | null>; password: RefObject<HTMLInputElement | null> }
  setCompanyId(text: string): void
  setLoginId(text: string): void
  setPassword(text: string): void
  submit(event?: FormEvent): Promise<void>
}

/// `onLogin` gets the trimmed company code and id, the token and the password as typed; when it
/// fails, its message shows in the form like a refused login.
export function useCompanyLoginForm(
  onLogin: (companyId: string, loginId: string, token: string, password: string) => void | Promise<void>,
  options: CompanyLoginOptions,
): CompanyLoginForm {
  const [companyId, setCompanyId] = useState('')
  const [loginId, setLoginId] = useState('')
  const [password, setPassword] = useState('')
  const [busy, setBusy] = useState(false)
  const [error, setError] = useState('')
  const company = useRef<HTMLInputElement>(null)
  const id = useRef<HTMLInputElement>(null)
  const passwordField = useRef<HTMLInputElement>(null)
  const { focusAtOnce, prefillNeedsCompany } = options

  useEffect(() => {
    if (focusAtOnce) company.current?.focus()
    let open = true
    api.getAppSettings().then(
      (settings) => {
        const storedCompany = settings.qor_company_id.trim()
        if (!open || (prefillNeedsCompany && !storedCompany)) return
        // What the user typed meanwhile stays.
        const companyText = company.current?.value || storedCompany
        const idText = id.current?.value || settings.qor_login_id.trim()
        setCompanyId(companyText)
        setLoginId(idText)
        const first = !companyText ? company : !idText ? id : passwordField
        first.current?.focus()
      },
      () => undefined,
    )
    return () => {
      open = false
    }
  }, [focusAtOnce, prefillNeedsCompany])

  const canSubmit = companyId.trim() !== '' && loginId.trim() !== '' && password !== '' && !busy

  async function submit(event?: FormEvent) {
    event?.preventDefault()
    if (!canSubmit) return
    setError('')
    setBusy(true)
    const companyText = companyId.trim()
    const idText = loginId.trim()
    try {
      const token = await qorLogin(companyText, idText, password)
      await onLogin(companyText, idText, token, password)
    } catch (failure) {
      setError(errorText(failure))
      setBusy(false)
    }
  }

  return {
    companyId,
    loginId,
    password,
    busy,
    error,
    canSubmit,
    fields: { company, id, password: passwordField },
    setCompanyId,
    setLoginId,
    setPassword,
    submit,
  }
}
