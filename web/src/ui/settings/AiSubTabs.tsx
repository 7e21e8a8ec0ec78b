import type { AiSubTab } from './settingsTabs'

const AI_SUB_TABS: readonly { id: AiSubTab; label: string }[] = [
  { id: 'keys', label: 'API KEY' },
  { id: 'organize', label: '요약지침' },
]

/// The two sub-tabs of the AI settings: the keys and models, and the organise presets.
export function AiSubTabs({ active, onChoose }: { active: AiSubTab; onChoose(tab: AiSubTab): void }) {
  return (
    <div className="task-settings-subtabs">
      {AI_SUB_TABS.map((tab) => (
        <button
          type="button"
          key={tab.id}
          className={tab.id === active ? 'task-settings-subtab active' : 'task-settings-subtab'}
          onClick={() => onChoose(tab.id)}
        >
          {tab.label}
        </button>
      ))}
    </div>
  )
}
