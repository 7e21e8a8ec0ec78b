/// A screen that is not built yet: its header (with a back button when stacked) over a short notice.
import type { ReactNode } from 'react'
import { MobileHeader } from './MobileHeader'

export interface PendingScreenProps {
  title: string
  onBack?: () => void
  children?: ReactNode
}

export function PendingScreen({ title, onBack, children }: PendingScreenProps) {
  return (
    <div className="mobile-screen">
      <MobileHeader title={title} onBack={onBack} />
      {children ?? <p className="mobile-empty">준비 중입니다</p>}
    </div>
  )
}
