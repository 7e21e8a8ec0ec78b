/// The header of every phone screen: back button, icon, title and actions.
import { ArrowLeft } from 'lucide-react'
import type { ReactNode } from 'react'
import { EmojiText } from '../ui/emoji/EmojiText'

export interface MobileHeaderProps {
  title: string
  titleColor?: string
  /// Tints the header with the screen's `--board-accent`.
  accent?: boolean
  className?: string
  icon?: ReactNode
  onBack?: () => void
  actions?: ReactNode
}

export function MobileHeader({ title, titleColor, accent, className, icon, onBack, actions }: MobileHeaderProps) {
  const classes = ['mobile-header']
  if (accent) classes.push('mobile-header-accent')
  if (className) classes.push(className)
  return (
    <header className={classes.join(' ')}>
      {onBack && (
        <button type="button" className="mobile-header-back" title="뒤로" aria-label="뒤로" onClick={onBack}>
          <ArrowLeft size={20} />
        </button>
      )}
      {icon && <span className="mobile-header-icon">{icon}</span>}
      <h1 style={titleColor ? { color: titleColor } : undefined}>
        <EmojiText text={title} />
      </h1>
      {actions && <div className="mobile-header-actions">{actions}</div>}
    </header>
  )
}
