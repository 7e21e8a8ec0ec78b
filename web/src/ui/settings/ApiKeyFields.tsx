/// The web-search group's controls, shared by the desktop "API KEY" sub-tab and the phone's AI
/// section: the keyword sensitivity, the two key inputs and their save and reset buttons.
import { API_KEY_FIELDS } from './settingsTabs'
import type { ApiKeyForm, KeywordSensitivity } from './useApiKeyForm'

const SENSITIVITIES: readonly { value: KeywordSensitivity; label: string; tip: string }[] = [
  { value: 'sensitive', label: '민감', tip: '일상 표현을 제외한 검색 가능한 단어를 전부 추출 (최대 10개)' },
  { value: 'normal', label: '보통', tip: '도움될 만한 대상 위주로 추출 (최대 5개)' },
]

export function SensitivityRow({ form }: { form: ApiKeyForm }) {
  return (
    <div className="task-settings-row">
      <span className="task-settings-label" title="실시간 검색이 본문에서 검색어를 얼마나 적극적으로 뽑을지">
        단어 추출 감도
      </span>
      <div className="task-settings-provider" role="radiogroup" aria-label="단어 추출 감도">
        {SENSITIVITIES.map((option) => (
          <label key={option.value} title={option.tip}>
            <input
              type="radio"
              name="search-keyword-sensitivity"
              checked={form.sensitivity === option.value}
              onChange={() => form.chooseSensitivity(option.value)}
            />
            {option.label}
          </label>
        ))}
      </div>
    </div>
  )
}

/// One password input per key; it starts empty and shows what is stored as its placeholder.
export function ApiKeyRows({ form, builtinActive }: { form: ApiKeyForm; builtinActive: boolean }) {
  return API_KEY_FIELDS.map((field) => (
    <div className="task-settings-row" key={field.key}>
      <label htmlFor={`api-key-${field.key}`}>{field.label}</label>
      <input
        id={`api-key-${field.key}`}
        type="password"
        autoComplete="off"
        value={form.entered[field.key]}
        placeholder={form.masked[field.key] || (builtinActive ? '루모라 AI 키 사용 중' : '미설정')}
        onChange={(event) => form.enter(field.key, event.target.value)}
      />
    </div>
  ))
}

export function ApiKeyActions({ form }: { form: ApiKeyForm }) {
  const nothingEntered = API_KEY_FIELDS.every((field) => !form.entered[field.key].trim())
  return (
    <div className="task-settings-actions">
      <button type="button" className="task-settings-reset" disabled={form.saving} onClick={form.reset}>
        초기화
      </button>
      {form.saved && <span className="task-settings-saved">저장됨</span>}
      <button type="button" className="task-settings-save" disabled={form.saving || nothingEntered} onClick={form.save}>
        {form.saving ? '저장 중...' : '저장'}
      </button>
    </div>
  )
}
