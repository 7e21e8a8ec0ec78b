import { useState, type ReactNode } from 'react'
import { useStartupStatus } from '../ui/kit/startupStatus'
import './startupHold.css'

/// Shows the root view at once but holds it (inert: no pointer or focus) until the start-up chain has
/// passed the vault reset and the reconciliation, so that no edit races them; keys and the like are
/// held by `holdInputWhileStarting`. When the chain fails the view is released, to work on the
/// database as it is, and a notice says so. A database made anew after it was found damaged is told
/// until the user closes the notice, with the place of the damaged file.
export function StartupHold({ children }: { children: ReactNode }) {
  const status = useStartupStatus()
  const holding = status.phase === 'holding'
  const [dismissed, setDismissed] = useState(false)
  const [rebuildSeen, setRebuildSeen] = useState(false)

  return (
    <div className="startup-hold" data-testid="app-root" data-startup={status.phase}>
      <div className="startup-notices">
        {status.damagedDatabase !== undefined && !rebuildSeen && (
          <div className="startup-notice startup-notice-rebuilt" role="alert" data-testid="database-rebuilt-notice">
            <span>
              데이터베이스 파일이 손상되어 새로 만들었고, 노트는 노트 저장소(vault)에서 다시 읽습니다. 설정은 기본값으로
              돌아갔으니 필요하면 다시 지정해 주세요. 손상된 파일은 {status.damagedDatabase} 에 보관했습니다.
            </span>
            <button type="button" onClick={() => setRebuildSeen(true)}>
              닫기
            </button>
          </div>
        )}
        {holding && (
          <div className="startup-notice startup-notice-waiting" role="status">
            노트 저장소를 확인하는 중입니다…
          </div>
        )}
        {status.phase === 'failed' && !dismissed && (
          <div className="startup-notice startup-notice-failed" role="alert">
            <span>
              노트 저장소와 동기화를 시작하지 못했습니다. 지금은 데이터베이스에 있는 내용으로 작업합니다. ({status.error})
            </span>
            <button type="button" onClick={() => setDismissed(true)}>
              닫기
            </button>
          </div>
        )}
      </div>
      <div className="startup-content" inert={holding} aria-busy={holding}>
        {children}
      </div>
    </div>
  )
}
