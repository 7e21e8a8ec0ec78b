/// The five tabs at the bottom of the phone screens.
import { CircleUserRound, Folder, House, MessageCircle, Search, type LucideIcon } from 'lucide-react'
import type { MobileScreen } from './screens'

export type TabName = 'home' | 'folders' | 'search' | 'chat' | 'settings'

export interface TabDef {
  name: TabName
  label: string
  Icon: LucideIcon
  screen: MobileScreen
}

/// The tabs in their order on screen.
export const TABS: readonly TabDef[] = [
  { name: 'home', label: '홈', Icon: House, screen: { name: 'home' } },
  { name: 'folders', label: '폴더', Icon: Folder, screen: { name: 'folders' } },
  { name: 'search', label: '검색', Icon: Search, screen: { name: 'search' } },
  { name: 'chat', label: '채팅', Icon: MessageCircle, screen: { name: 'chat' } },
  { name: 'settings', label: '마이', Icon: CircleUserRound, screen: { name: 'settings' } },
]

export interface TabBarProps {
  /// The top screen's name; it names a tab when that tab's root is showing.
  active: string
  onSelect(screen: MobileScreen): void
}

export function TabBar({ active, onSelect }: TabBarProps) {
  return (
    <nav className="mobile-tabbar">
      {TABS.map(({ name, label, Icon, screen }) => (
        <button
          key={name}
          type="button"
          className={name === active ? 'mobile-tab active' : 'mobile-tab'}
          aria-current={name === active ? 'page' : undefined}
          onClick={() => onSelect(screen)}
        >
          <Icon size={20} />
          <span>{label}</span>
        </button>
      ))}
    </nav>
  )
}
