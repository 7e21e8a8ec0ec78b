/// One settings section as its own screen, showing the desktop's settings view where there is one.
import { FeedbackForm } from '../ui/feedback/FeedbackForm'
import { SyncSettings } from '../ui/settings/SyncSettings'
import { FormatSettings } from '../ui/theme'
import { ServerSettings } from '../ui/settings/ServerSettings'
import { AiSettingsSection } from './AiSettingsSection'
import { MobileHeader } from './MobileHeader'
import type { SettingsSection } from './screens'

export const TITLES: Readonly<Record<SettingsSection, string>> = {
  ai: 'AI 설정',
  format: '서식 · 테마',
  sync: '동기화',
  server: '서버 설정',
  feedback: '기능 개선 요청',
}

export interface SettingsSectionScreenProps {
  section: SettingsSection
  loginUser: string | null
  onOpenLumoraLogin(): void
  onBack(): void
  onError(error: unknown): void
}

function SectionBody({ section, loginUser, onOpenLumoraLogin, onError }: Omit<SettingsSectionScreenProps, 'onBack'>) {
  switch (section) {
    case 'ai':
      return <AiSettingsSection loginUser={loginUser} onOpenLumoraLogin={onOpenLumoraLogin} onError={onError} />
    case 'format':
      return <FormatSettings />
    case 'sync':
      return <SyncSettings />
    case 'server':
      return <ServerSettings />
    case 'feedback':
      return <FeedbackForm />
  }
}

export function SettingsSectionScreen({ section, onBack, ...rest }: SettingsSectionScreenProps) {
  return (
    <div className="mobile-screen">
      <MobileHeader title={TITLES[section]} onBack={onBack} />
      <div className="mobile-settings-body">
        <SectionBody section={section} {...rest} />
      </div>
    </div>
  )
}
