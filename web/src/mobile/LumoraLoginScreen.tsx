/// The company login on the phone. The account is needed only for the built-in AI key bundle.
import { persistQorLogin } from '../integrations/company/qorAccount'
import { LoginFields, type LoginAutoComplete } from '../ui/company/LoginFields'
import { useCompanyLoginForm } from '../ui/company/useCompanyLoginForm'
import { MobileHeader } from './MobileHeader'

export interface LumoraLoginScreenProps {
  onBack(): void
  onLoggedIn(loginId: string, token: string): void
}

// No field takes the focus before the stored account is known, so the keyboard stays down on an
// empty form.
const SCREEN_LOGIN = { focusAtOnce: false, prefillNeedsCompany: true }
const AUTOCOMPLETE: LoginAutoComplete = { company: 'organization', id: 'username', password: 'current-password' }

export function LumoraLoginScreen({ onBack, onLoggedIn }: LumoraLoginScreenProps) {
  const form = useCompanyLoginForm(async (companyId, loginId, token, password) => {
    await persistQorLogin(companyId, loginId, token, password)
    onLoggedIn(loginId, token)
  }, SCREEN_LOGIN)
  return (
    <div className="mobile-screen">
      <MobileHeader title="Lumora 로그인" onBack={onBack} />
      <form className="mobile-settings-body" onSubmit={(event) => void form.submit(event)}>
        <p className="task-settings-note">
          {'루모라(QORS) 계정으로 로그인합니다. 로그인하면 설정 > AI 설정에서 루모라 AI를 활성화할 수 있습니다.'}
        </p>
        <p className="task-settings-note">
          {'이 계정은 Lumora 임직원에게만 발급되는 사내 계정입니다. 로그인하지 않아도 메모·할 일·검색 등 앱의 모든 기능을 그대로 사용할 수 있습니다.'}
        </p>
        <LoginFields form={form} autoComplete={AUTOCOMPLETE} />
      </form>
    </div>
  )
}
