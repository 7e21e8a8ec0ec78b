import { useState } from 'react'
import { ServerSettings } from './ServerSettings'
import { UpdateSettings } from './UpdateSettings'
import { FeatureSettings, FormatSettings } from '../theme'
import { AiSubTabs } from './AiSubTabs'
import { ApiKeySettings, type BuiltinAiState } from './ApiKeySettings'
import { SETTINGS_TABS, type AiSubTab, type SettingsTabId } from './settingsTabs'
import { useApiKeyForm } from './useApiKeyForm'
import { OrganizePresetSettings } from './OrganizePresetSettings'
import { SyncSettings } from './SyncSettings'
import { VaultSettings } from './VaultSettings'

export interface SettingsPageProps {
  /// The tab to show once opened (the app host's navigate); "ai" otherwise.
  initialTab?: SettingsTabId
  builtinAi: BuiltinAiState
  /// Receives the stored built-in AI flag that the page reads at opening.
  onBuiltinActiveRead(active: boolean): void
  /// The workspace's error toast.
  onError(error: unknown): void
  onClose(): void
  onTabChange?(tab: SettingsTabId): void
}

/// The desktop settings page, shown only inside the shell. Mounting it is opening it: it starts on
/// "AI 설정" > "API KEY" and reads the settings afresh, so the workspace mounts a new one per opening.
export function SettingsPage({ initialTab, builtinAi, onBuiltinActiveRead, onError, onClose, onTabChange }: SettingsPageProps) {
  const [tab, setTab] = useState<SettingsTabId>(initialTab ?? 'ai')
  const [aiSubTab, setAiSubTab] = useState<AiSubTab>('keys')
  const form = useApiKeyForm(onError, onBuiltinActiveRead)

  function choose(next: SettingsTabId) {
    setTab(next)
    onTabChange?.(next)
  }

  return (
    <div className="task-settings-page">
      <div className="task-settings-head">
        <span aria-hidden="true">⚙</span>
        <h2>설정</h2>
        <button type="button" className="task-modal-close" aria-label="닫기" onClick={onClose}>
          ✕
        </button>
      </div>
      <div className="task-settings-layout">
        <nav className="task-settings-menu" aria-label="설정 탭">
          {SETTINGS_TABS.map((entry) => (
            <button
              type="button"
              key={entry.id}
              className={entry.id === tab ? 'task-settings-menu-item active' : 'task-settings-menu-item'}
              aria-current={entry.id === tab ? 'page' : undefined}
              onClick={() => choose(entry.id)}
            >
              {entry.label}
            </button>
          ))}
        </nav>
        <div className="task-settings-content">
          <div className="task-settings-body">
            {tab === 'ai' && (
              <>
                <AiSubTabs active={aiSubTab} onChoose={setAiSubTab} />
                {aiSubTab === 'keys' && <ApiKeySettings form={form} builtinAi={builtinAi} />}
                {aiSubTab === 'organize' && <OrganizePresetSettings />}
              </>
            )}
            {tab === 'format' && <FormatSettings />}
            {tab === 'feature' && <FeatureSettings />}
            {tab === 'sync' && <SyncSettings />}
            {tab === 'vault' && <VaultSettings />}
            {tab === 'update' && (
              <>
                <ServerSettings />
                <UpdateSettings />
              </>
            )}
          </div>
        </div>
      </div>
    </div>
  )
}
