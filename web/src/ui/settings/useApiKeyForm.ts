import { useCallback, useState } from 'react'
import { api } from '../../data/api'
import { maskSettingValue } from '../../data/settings/settingsStore'
import type { AppSettings } from '../../data/settings/settingKeys'
import { useLoadOnMount } from '../kit/useLoadOnMount'
import { useSavedFlag } from '../kit/useSavedFlag'
import { API_KEY_FIELDS, type ApiKeyField } from './settingsTabs'

export type KeywordSensitivity = 'normal' | 'sensitive'
export type KeywordRange = '20' | '40' | '60'
type KeyName = ApiKeyField['key']
type KeyTexts = Record<KeyName, string>

const NO_KEYS: KeyTexts = { brave_search_api_key: '', task_openai_api_key: '' }

const RESET_QUESTION =
  'Brave Search 설정을 초기화할까요? 저장된 API 키가 삭제되고 감도·범위가 기본값으로 돌아갑니다.\n' +
  '(음성 그룹에서 "검색 키 사용"을 켰다면 음성 인식도 영향을 받습니다.)'
const RESET_QUESTION_WITHOUT_RANGE = 'Brave Search 설정을 초기화할까요? 저장된 API 키가 삭제되고 감도가 기본값으로 돌아갑니다.'

export interface ApiKeyFormOptions {
  /// Whether the form offers the keyword range (the desktop's Shift+Enter search); without it,
  /// "초기화" leaves the stored range alone.
  withRange?: boolean
}

function sensitivityOf(settings: AppSettings): KeywordSensitivity {
  return settings.search_keyword_sensitivity === 'sensitive' ? 'sensitive' : 'normal'
}

function rangeOf(settings: AppSettings): KeywordRange {
  const stored = settings.search_keyword_range
  return stored === '40' || stored === '60' ? stored : '20'
}

function maskedKeys(settings: AppSettings): KeyTexts {
  const masked = { ...NO_KEYS }
  for (const field of API_KEY_FIELDS) masked[field.key] = maskSettingValue(field.key, settings[field.key] ?? '')
  return masked
}

export interface ApiKeyForm {
  /// What is stored, masked; shown as the placeholder.
  masked: KeyTexts
  /// What the user typed and has not saved.
  entered: KeyTexts
  saving: boolean
  saved: boolean
  sensitivity: KeywordSensitivity
  range: KeywordRange
  enter(key: KeyName, text: string): void
  chooseSensitivity(value: KeywordSensitivity): void
  chooseRange(value: KeywordRange): void
  save(): Promise<void>
  reset(): Promise<void>
}

/// The state of the "API KEY" sub-tab. Reads the settings once when the page opens and reports the
/// stored built-in AI flag to the workspace; every failure goes to `onError`.
export function useApiKeyForm(
  onError: (error: unknown) => void,
  onBuiltinActiveRead: (active: boolean) => void,
  { withRange = true }: ApiKeyFormOptions = {},
): ApiKeyForm {
  const [masked, setMasked] = useState<KeyTexts>(NO_KEYS)
  const [entered, setEntered] = useState<KeyTexts>(NO_KEYS)
  const [saving, setSaving] = useState(false)
  const [saved, showSaved] = useSavedFlag()
  const [sensitivity, setSensitivity] = useState<KeywordSensitivity>('normal')
  const [range, setRange] = useState<KeywordRange>('20')
  useLoadOnMount(
    api.getAppSettings,
    (settings) => {
      setMasked(maskedKeys(settings))
      onBuiltinActiveRead(settings.ai_builtin_active === '1')
      setSensitivity(sensitivityOf(settings))
      setRange(rangeOf(settings))
    },
    onError,
  )

  const enter = useCallback((key: KeyName, text: string) => setEntered((current) => ({ ...current, [key]: text })), [])

  function storeChoice(key: string, value: string) {
    api.updateAppSettings({ [key]: value }).catch(onError)
  }

  async function save() {
    const values: Partial<KeyTexts> = {}
    for (const field of API_KEY_FIELDS) {
      const text = entered[field.key].trim()
      if (text) values[field.key] = text
    }
    if (Object.keys(values).length === 0) return
    setSaving(true)
    try {
      setMasked(maskedKeys(await api.updateAppSettings(values)))
      setEntered(NO_KEYS)
      showSaved()
    } catch (error) {
      onError(error)
    } finally {
      setSaving(false)
    }
  }

  async function reset() {
    if (!window.confirm(withRange ? RESET_QUESTION : RESET_QUESTION_WITHOUT_RANGE)) return
    setSaving(true)
    try {
      // Blank values read back as the defaults.
      const settings = await api.updateAppSettings({
        brave_search_api_key: '',
        task_openai_api_key: '',
        search_keyword_sensitivity: '',
        ...(withRange ? { search_keyword_range: '' } : {}),
      })
      setMasked(maskedKeys(settings))
      setEntered(NO_KEYS)
      setSensitivity('normal')
      setRange('20')
    } catch (error) {
      onError(error)
    } finally {
      setSaving(false)
    }
  }

  return {
    masked,
    entered,
    saving,
    saved,
    sensitivity,
    range,
    enter,
    chooseSensitivity(value) {
      setSensitivity(value)
      storeChoice('search_keyword_sensitivity', value)
    },
    chooseRange(value) {
      setRange(value)
      storeChoice('search_keyword_range', value)
    },
    save,
    reset,
  }
}
