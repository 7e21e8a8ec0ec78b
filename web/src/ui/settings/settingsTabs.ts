/// The tabs of the settings page and the API keys of its first sub-tab.

export type SettingsTabId = 'ai' | 'format' | 'feature' | 'sync' | 'vault' | 'update' | 'google'

export interface SettingsTab {
  id: SettingsTabId
  label: string
}

export const SETTINGS_TABS: readonly SettingsTab[] = [
  { id: 'ai', label: 'AI 설정' },
  { id: 'format', label: '테마 및 서식' },
  { id: 'feature', label: '기능' },
  { id: 'sync', label: '데이터 동기화' },
  { id: 'vault', label: '저장소 변경' },
  { id: 'update', label: '업데이트' },
  // FIXME: Moves to the integration page ("연동" > "구글") once the company account opens that page.
  { id: 'google', label: '구글연동' },
]

export type AiSubTab = 'keys' | 'organize'

export interface ApiKeyField {
  key: 'brave_search_api_key' | 'task_openai_api_key'
  label: string
}

export const API_KEY_FIELDS: readonly ApiKeyField[] = [
  { key: 'brave_search_api_key', label: 'Brave Search API Key' },
  { key: 'task_openai_api_key', label: 'OpenAI API Key' },
]
