/// The phone's built-in AI switch: on with the fetched key bundle, or off with the way to sign in
/// or to switch it on.
import { useState } from 'react'
import { api } from '../data/api'
import { activateBuiltinAi, deactivateBuiltinAi } from '../integrations/company/builtinKeys'
import { useLoadOnMount } from '../ui/kit/useLoadOnMount'

export interface BuiltinAiGroupProps {
  loginUser: string | null
  onOpenLumoraLogin(): void
  onError(error: unknown): void
  onActiveChange(active: boolean): void
}

const ON_NOTE =
  ' · 서버에서 받은 키를 사용합니다. 모델·추론 정도는 아래 단순처리/에이전트 그룹에서 선택하세요. 직접 입력한 값이 있으면 그 값이 ' +
  '우선하며, 비활성화하면 받아 둔 키가 삭제됩니다 (로그아웃 시에도 비활성화)'
const OFF_NOTE = '활성화하면 서버에서 받은 키로 AI 기능이 바로 동작합니다. 활성화 없이 아래 Key를 직접 입력해서 사용도 가능합니다.'

export function BuiltinAiGroup({ loginUser, onOpenLumoraLogin, onError, onActiveChange }: BuiltinAiGroupProps) {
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

  let body
  if (active) {
    body = (
      <>
        <div className="task-settings-note">
          활성화됨{loginUser ? ` — ${loginUser}` : ''}
          {ON_NOTE}
        </div>
        <div className="task-settings-actions">
          <button type="button" className="task-settings-reset" title="받아 둔 키를 삭제하고 비활성화합니다" onClick={() => void switchTo(false)}>
            비활성화
          </button>
        </div>
      </>
    )
  } else if (!loginUser) {
    body = (
      <>
        <div className="task-settings-note">Lumora 로그인 후 {OFF_NOTE}</div>
        <div className="task-settings-actions">
          <button type="button" className="task-settings-save" onClick={onOpenLumoraLogin}>
            Lumora 로그인
          </button>
        </div>
      </>
    )
  } else {
    body = (
      <>
        <div className="task-settings-note">{OFF_NOTE}</div>
        <div className="task-settings-actions">
          <button type="button" className="task-settings-save" disabled={activating} onClick={() => void switchTo(true)}>
            {activating ? '활성화 중...' : '활성화'}
          </button>
        </div>
      </>
    )
  }
  return (
    <>
      <div className="task-settings-group-head">루모라 AI</div>
      {body}
    </>
  )
}
