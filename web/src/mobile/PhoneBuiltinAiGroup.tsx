/// The phone's built-in AI switch: it reads and switches the setting itself, and asks for the
/// company login while signed out.
import { useState } from 'react'
import { api } from '../data/api'
import { activateBuiltinAi, deactivateBuiltinAi } from '../ai/builtin/builtinKeys'
import { useLoadOnMount } from '../ui/kit/useLoadOnMount'
import { BuiltinAiGroup } from '../ui/settings/BuiltinAiGroup'

export interface PhoneBuiltinAiGroupProps {
  loginUser: string | null
  onOpenLumoraLogin(): void
  onError(error: unknown): void
  onActiveChange(active: boolean): void
}

const OFF_NOTE = '활성화하면 서버에서 받은 키로 AI 기능이 바로 동작합니다. 활성화 없이 아래 Key를 직접 입력해서 사용도 가능합니다.'
const SIGNED_OUT_NOTE = 'Lumora 로그인 후 활성화하면 서버에서 받은 키로 AI 기능이 바로 동작합니다. 활성화 없이 아래 Key를 직접 입력해서 사용도 가능합니다.'

export function PhoneBuiltinAiGroup({ loginUser, onOpenLumoraLogin, onError, onActiveChange }: PhoneBuiltinAiGroupProps) {
  const [active, setActive] = useState(false)
  const [activating, setActivating] = useState(false)
  useLoadOnMount(api.getAppSettings, (settings) => setActive(settings.ai_builtin_active === '1'), onError)

  const switchTo = async (on: boolean) => {
    setActivating(on)
    try {
      await (on ? activateBuiltinAi() : deactivateBuiltinAi())
      setActive(on)
      onActiveChange(on)
    } catch (error) {
      onError(error)
    } finally {
      setActivating(false)
    }
  }

  return (
    <BuiltinAiGroup
      active={active}
      activating={activating}
      loginId={loginUser}
      offNote={loginUser ? OFF_NOTE : SIGNED_OUT_NOTE}
      activeNotes="joined"
      onSignIn={loginUser ? undefined : onOpenLumoraLogin}
      onActivate={() => void switchTo(true)}
      onDeactivate={() => void switchTo(false)}
    />
  )
}
