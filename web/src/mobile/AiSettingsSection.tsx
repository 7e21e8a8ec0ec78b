/// The phone's AI section: the built-in AI switch, the web-search keys and the two AI profiles,
/// and the organise presets under their own sub-tab.
import { useState } from 'react'
import { AiSettings } from '../ui/settings/AiSettings'
import { AiSubTabs } from '../ui/settings/AiSubTabs'
import { OrganizePresetSettings } from '../ui/settings/OrganizePresetSettings'
import type { AiSubTab } from '../ui/settings/settingsTabs'
import { PhoneBuiltinAiGroup } from './PhoneBuiltinAiGroup'
import { SearchSettingsSection } from './SearchSettingsSection'

export interface AiSettingsSectionProps {
  loginUser: string | null
  onOpenLumoraLogin(): void
  onError(error: unknown): void
}

export function AiSettingsSection({ loginUser, onOpenLumoraLogin, onError }: AiSettingsSectionProps) {
  const [subTab, setSubTab] = useState<AiSubTab>('keys')
  // Every switch of the built-in AI rebuilds the panels below, so they read its keys and models afresh.
  const [builtinSwitches, setBuiltinSwitches] = useState(0)
  return (
    <>
      <AiSubTabs active={subTab} onChoose={setSubTab} />
      {subTab === 'organize' && <OrganizePresetSettings />}
      {subTab === 'keys' && (
        <>
          <PhoneBuiltinAiGroup
            loginUser={loginUser}
            onOpenLumoraLogin={onOpenLumoraLogin}
            onError={onError}
            onActiveChange={() => setBuiltinSwitches((count) => count + 1)}
          />
          <div className="task-settings-group-head">Brave Search 설정</div>
          <SearchSettingsSection key={`search-${builtinSwitches}`} onError={onError} />
          <AiSettings key={`utility-${builtinSwitches}`} profile="utility" />
          <AiSettings key={`chat-${builtinSwitches}`} profile="chat" />
        </>
      )}
    </>
  )
}
