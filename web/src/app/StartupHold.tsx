import { useEffect, useState, type ReactNode } from 'react'
import { useStartupStatus } from './startupStatus'
import './startupHold.css'

// Keys, paste and drop reach no handler of the page while the workspace is held.
const HELD_EVENTS = ['keydown', 'paste', 'cut', 'drop'] as const

function stopHeldEvent(event: Event): void {
  event.stopImmediatePropagation()
}

/// Shows the root view at once but holds it (no pointer, focus, key, paste or drop input) until the
/// start-up chain has passed the vault reset and the reconciliation, so that no edit races them. When
/// the chain fails the view is released, to work on the database as it is, and a notice says so.
export function StartupHold({ children }: { children: ReactNode }) {
  const status = useStartupStatus()
  const holding = status.phase === 'holding'
  const [dismissed, setDismissed] = useState(false)

  useEffect(() => {
    if (!holding) return
    for (const name of HELD_EVENTS) window.addEventListener(name, stopHeldEvent, true)
    return () => {
      for (const name of HELD_EVENTS) window.removeEventListener(name, stopHeldEvent, true)
    }
  }, [holding])

  return (
    <div className="startup-hold" data-testid="app-root" data-startup={status.phase}>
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
      <div className="startup-content" inert={holding} aria-busy={holding}>
        {children}
      </div>
    </div>
  )
}
