/// The "음성" group of the AI settings: transcription mode, whether the search group's OpenAI key is
/// used, and an own speech key. Every change is written at once.
import { useEffect, useRef, useState } from 'react'
import { api } from '../../data/api'
import { errorText } from '../../data/errorText'
import type { AppSettings } from '../../data/settings/settingKeys'
import { onSettingsChanged } from '../../data/settings/settingsEvents'
import { maskSettingValue } from '../../data/settings/settingsStore'
import { isBuiltinActive } from '../../ai/builtin/builtinAi'
import { useSavedFlag } from '../kit/useSavedFlag'
import { LIVE_RT_MODEL, sttModeOf, TURN_RT_MODEL, type SttMode } from '../../voice/sttConfig'

export const STT_RESET_QUESTION =
  '음성 설정을 초기화할까요? 저장된 OpenAI API 키가 삭제되고 전사 모드가 기본값(Turn)으로 돌아갑니다.'

const MODES: readonly { mode: SttMode; label: string; tip: string }[] = [
  { mode: 'live', label: 'Live', tip: '말하는 동안 실시간 미리보기 (발화 시간 기준 약 $0.017/분)' },
  { mode: 'turn', label: 'Turn', tip: '실시간 미리보기 없이 문장이 끝난 뒤 한 번에 전사 (발화 시간 기준 약 $0.0045/분)' },
]

function modeNote(mode: SttMode): string {
  return mode === 'live'
    ? `음성 메모(🎙)는 OpenAI 실시간 전사(${LIVE_RT_MODEL})를 사용합니다 — 말하는 동안 미리보기가 표시되며, 말이 없는 구간은 전송되지 않아 과금되지 않습니다`
    : `음성 메모(🎙)는 OpenAI 턴 전사(${TURN_RT_MODEL}, 약 1/4 비용)를 사용합니다 — 실시간 미리보기 없이 문장이 끝난 뒤 한 번에 나타나며, 말이 없는 구간은 전송되지 않아 과금되지 않습니다`
}

export function SttSettings() {
  const [typedKey, setTypedKey] = useState('')
  const [storedKey, setStoredKey] = useState('')
  const [useSearchKey, setUseSearchKey] = useState(true)
  const [mode, setMode] = useState<SttMode>('turn')
  const [builtinActive, setBuiltinActive] = useState(false)
  const [saving, setSaving] = useState(false)
  const [saved, showSaved] = useSavedFlag()
  const [error, setError] = useState<string | null>(null)

  const show = (settings: AppSettings) => {
    setStoredKey(settings.stt_api_key ?? '')
    setUseSearchKey(settings.stt_use_search_key !== '0')
    setMode(sttModeOf(settings))
    setBuiltinActive(isBuiltinActive(settings))
  }
  const shown = useRef(show)
  shown.current = show

  useEffect(() => {
    let alive = true
    const load = () =>
      api.getAppSettings().then(
        (settings) => alive && shown.current(settings),
        (failure: unknown) => alive && setError(errorText(failure)),
      )
    void load()
    const stop = onSettingsChanged(() => void load())
    return () => {
      alive = false
      stop()
    }
  }, [])

  const write = async (values: Record<string, string>) => {
    setError(null)
    try {
      return await api.updateAppSettings(values)
    } catch (failure) {
      setError(errorText(failure))
      return null
    }
  }

  const chooseMode = (next: SttMode) => {
    setMode(next)
    void write({ stt_mode: next })
  }
  const chooseSearchKey = (next: boolean) => {
    setUseSearchKey(next)
    void write({ stt_use_search_key: next ? '1' : '0' })
  }
  const canSave = !saving && !useSearchKey && typedKey.trim() !== ''
  const save = async () => {
    if (!canSave) return
    setSaving(true)
    try {
      const settings = await write({ stt_api_key: typedKey.trim() })
      if (!settings) return
      setStoredKey(settings.stt_api_key ?? '')
      setTypedKey('')
      showSaved()
    } finally {
      setSaving(false)
    }
  }
  const reset = async () => {
    if (!window.confirm(STT_RESET_QUESTION)) return
    setSaving(true)
    try {
      if (!(await write({ stt_api_key: '', stt_use_search_key: '1', stt_mode: 'turn' }))) return
      setStoredKey('')
      setTypedKey('')
      setUseSearchKey(true)
      setMode('turn')
    } finally {
      setSaving(false)
    }
  }

  const placeholder = maskSettingValue('stt_api_key', storedKey) || (builtinActive ? '루모라 AI 키 사용 중' : '미설정')
  return (
    <section className="stt-settings" aria-label="음성">
      <div className="task-settings-note">{modeNote(mode)}</div>
      <div className="task-settings-provider">
        <span className="task-settings-label">전사 모드</span>
        <div className="task-settings-provider-options" role="radiogroup" aria-label="전사 모드">
          {MODES.map((option) => (
            <label key={option.mode} title={option.tip}>
              <input type="radio" name="stt-mode" checked={mode === option.mode} onChange={() => chooseMode(option.mode)} />
              {option.label}
            </label>
          ))}
        </div>
      </div>
      <div className="task-settings-provider">
        <span className="task-settings-label">검색에 설정된 OpenAI API Key 사용</span>
        <div className="task-settings-provider-options">
          <label title="체크하면 검색 그룹에 저장한 OpenAI API Key로 전사합니다">
            <input type="checkbox" checked={useSearchKey} onChange={(event) => chooseSearchKey(event.target.checked)} />
            사용
          </label>
        </div>
      </div>
      <div className="task-settings-row">
        <label htmlFor="stt-api-key">OpenAI API Key</label>
        <input
          id="stt-api-key"
          type="password"
          autoComplete="off"
          value={typedKey}
          disabled={useSearchKey}
          placeholder={placeholder}
          onChange={(event) => setTypedKey(event.target.value)}
        />
      </div>
      {error && <div className="web-access-error">{error}</div>}
      <div className="task-settings-actions">
        <button type="button" className="task-settings-reset" disabled={saving} onClick={() => void reset()}>
          초기화
        </button>
        {saved && <span className="task-settings-saved">저장됨</span>}
        <button type="button" className="task-settings-save" disabled={!canSave} onClick={() => void save()}>
          {saving ? '저장 중...' : '저장'}
        </button>
      </div>
    </section>
  )
}
