/// The "마이" tab: the company account card, the settings menu, customer support and the version.
import { Bot, ChevronRight, CircleQuestionMark, MessageSquarePlus, Palette, RefreshCw, Server, User, type LucideIcon } from 'lucide-react'
import { Fragment, useEffect, useState } from 'react'
import { appVersion } from '../host/appInfo'
import { MobileHeader } from './MobileHeader'
import type { SettingsSection } from './screens'

type MenuTarget = SettingsSection | 'manual'

export const GROUPS: readonly { title: string; rows: readonly { section: MenuTarget; label: string; icon: LucideIcon }[] }[] = [
  {
    title: '설정',
    rows: [
      { section: 'format', label: '서식 · 테마', icon: Palette },
      { section: 'ai', label: 'AI 설정', icon: Bot },
      { section: 'server', label: '서버 설정', icon: Server },
      { section: 'sync', label: '동기화', icon: RefreshCw },
    ],
  },
  {
    title: '고객지원',
    rows: [
      { section: 'manual', label: '도움말', icon: CircleQuestionMark },
      { section: 'feedback', label: '기능 개선 요청', icon: MessageSquarePlus },
    ],
  },
]

// Debug switches of earlier builds; nothing reads them any more.
const OBSOLETE_STORAGE_KEYS = ['ln_inset_debug', 'ln_chat_debug']

export interface SettingsScreenProps {
  onOpen(section: SettingsSection): void
  onOpenManual(): void
  loginUser: string | null
  onOpenLumoraLogin(): void
  onLumoraLogout(): void
}

function useAppVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null)
  useEffect(() => {
    let mounted = true
    appVersion().then(
      (value) => mounted && setVersion(value),
      () => undefined,
    )
    return () => {
      mounted = false
    }
  }, [])
  return version
}

function AccountCard({ loginUser, onOpenLumoraLogin, onLumoraLogout }: Pick<SettingsScreenProps, 'loginUser' | 'onOpenLumoraLogin' | 'onLumoraLogout'>) {
  if (!loginUser) {
    return (
      <button type="button" className="mobile-lumora-card" onClick={onOpenLumoraLogin}>
        <User size={30} />
        <span className="mobile-row-main">
          <span className="mobile-row-title">Lumora 로그인</span>
          <span className="mobile-row-sub">Lumora 임직원 전용 · 루모라 AI 사용 시에만 필요</span>
        </span>
        <ChevronRight size={18} />
      </button>
    )
  }
  const logout = () => {
    if (window.confirm('로그아웃할까요? 루모라 AI 활성화도 함께 해제됩니다.')) onLumoraLogout()
  }
  return (
    <div className="mobile-lumora-card">
      <User size={30} />
      <span className="mobile-row-main">
        <span className="mobile-row-title">{loginUser}</span>
        <span className="mobile-row-sub">루모라 로그인됨</span>
      </span>
      <button type="button" className="mobile-lumora-logout" onClick={logout}>
        로그아웃
      </button>
    </div>
  )
}

export function SettingsScreen({ onOpen, onOpenManual, ...account }: SettingsScreenProps) {
  const version = useAppVersion()
  useEffect(() => {
    try {
      for (const key of OBSOLETE_STORAGE_KEYS) localStorage.removeItem(key)
    } catch {
      // Storage may be unavailable; the keys then do not exist either.
    }
  }, [])
  const open = (target: MenuTarget) => (target === 'manual' ? onOpenManual() : onOpen(target))
  return (
    <div className="mobile-screen">
      <MobileHeader title="마이" />
      <div className="mobile-my-body">
        <AccountCard {...account} />
        {GROUPS.map((group) => (
          <Fragment key={group.title}>
            <h2 className="mobile-settings-group-title">{group.title}</h2>
            <ul className="mobile-settings-group-list">
              {group.rows.map(({ section, label, icon: Icon }) => (
                <li key={section}>
                  <button type="button" className="mobile-row mobile-settings-row" onClick={() => open(section)}>
                    <Icon size={18} />
                    <span className="mobile-row-main">{label}</span>
                    <ChevronRight size={16} />
                  </button>
                </li>
              ))}
            </ul>
          </Fragment>
        ))}
        {version && <div className="mobile-settings-version">Orvane Note v{version}</div>}
      </div>
    </div>
  )
}
