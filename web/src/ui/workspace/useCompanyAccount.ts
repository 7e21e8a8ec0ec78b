/// The workspace's company account: the office-network result, the restored or new login, the login
/// modal and the built-in AI switch. Failures of the switch go to the workspace's error toast.
import { useCallback, useEffect, useRef, useState } from 'react'
import { activateBuiltinAi, deactivateBuiltinAi } from '../../ai/builtin/builtinKeys'
import { refreshOfficeNetwork, subscribeOfficeNetwork } from '../../integrations/company/officeNetwork'
import { logoutQor, persistQorLogin, restoreQorLogin } from '../../integrations/company/qorAccount'

export interface CompanyLogin {
  id: string
  token: string
}

export interface CompanyAccount {
  officeNetwork: boolean
  login: CompanyLogin | null
  loginOpen: boolean
  builtinActive: boolean
  builtinActivating: boolean
  /// The settings page reports the stored flag it read.
  setBuiltinActive(active: boolean): void
  openLogin(): void
  closeLogin(): void
  completeLogin(companyId: string, loginId: string, token: string, password: string): void
  logout(): void
  activateBuiltin(): void
  deactivateBuiltin(): void
}

export function useCompanyAccount(showError: (error: unknown) => void, closeIntegration: () => void): CompanyAccount {
  const [officeNetwork, setOfficeNetwork] = useState(false)
  const [login, setLogin] = useState<CompanyLogin | null>(null)
  // A login opened to switch the built-in AI on activates it once it succeeds.
  const [modal, setModal] = useState<{ forBuiltin: boolean } | null>(null)
  const [builtinActive, setBuiltinActive] = useState(false)
  const [builtinActivating, setBuiltinActivating] = useState(false)
  const latest = useRef({ showError, closeIntegration })
  latest.current = { showError, closeIntegration }

  useEffect(() => {
    let open = true
    void restoreQorLogin().then((restored) => open && setLogin(restored))
    return () => {
      open = false
    }
  }, [])

  useEffect(() => {
    const stop = subscribeOfficeNetwork((ok) => {
      setOfficeNetwork(ok)
      if (ok) return
      latest.current.closeIntegration()
      setModal((now) => (now?.forBuiltin ? now : null))
    })
    const onFocus = () => void refreshOfficeNetwork(true)
    window.addEventListener('focus', onFocus)
    return () => {
      stop()
      window.removeEventListener('focus', onFocus)
    }
  }, [])

  const activate = useCallback(async () => {
    setBuiltinActivating(true)
    try {
      await activateBuiltinAi()
      setBuiltinActive(true)
    } catch (error) {
      latest.current.showError(error)
    } finally {
      setBuiltinActivating(false)
    }
  }, [])

  const completeLogin = (companyId: string, loginId: string, token: string, password: string) => {
    const forBuiltin = modal?.forBuiltin ?? false
    setLogin({ id: loginId, token })
    setModal(null)
    persistQorLogin(companyId, loginId, token, password).then(
      () => {
        if (forBuiltin) void activate()
      },
      (error: unknown) => latest.current.showError(error),
    )
  }

  const logout = () => {
    logoutQor().then(
      () => {
        setLogin(null)
        setBuiltinActive(false)
        latest.current.closeIntegration()
      },
      (error: unknown) => latest.current.showError(error),
    )
  }

  return {
    officeNetwork,
    login,
    loginOpen: modal !== null,
    builtinActive,
    builtinActivating,
    setBuiltinActive,
    openLogin: () => setModal({ forBuiltin: false }),
    closeLogin: () => setModal(null),
    completeLogin,
    logout,
    activateBuiltin: () => {
      if (login) void activate()
      else setModal({ forBuiltin: true })
    },
    deactivateBuiltin: () => {
      deactivateBuiltinAi().then(
        () => setBuiltinActive(false),
        (error: unknown) => latest.current.showError(error),
      )
    },
  }
}
