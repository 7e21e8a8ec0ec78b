import type { ReactNode } from 'react'
import { REASONING_EFFORT_LABELS, type ChoiceOption } from '../../ai/models'
import { PROFILE_KEYS, type AiProfile } from '../../ai/profiles'
import { maskSettingValue } from '../../data/settings/settingsStore'
import { useAiSettingsForm, type AiSettingsForm } from './useAiSettingsForm'

interface ProfileUi {
  heading: string
  nothingSet: string
  resetQuestion: string
}

const PROFILE_UI: Readonly<Record<AiProfile, ProfileUi>> = {
  utility: {
    heading: '단순처리 모델 설정(요약/검색/수정)',
    nothingSet: '미설정시 에이전트로 설정된 AI 모델을 사용합니다',
    resetQuestion: '요약/검색/수정 AI 설정을 초기화할까요? 저장된 서버 URL·API 키·모델이 삭제됩니다.',
  },
  chat: {
    heading: '에이전트 모델 설정 (복잡한 요청 처리)',
    nothingSet: '미설정시 요약/검색/수정에 설정된 AI 모델을 사용합니다',
    resetQuestion: 'AI 채팅 설정을 초기화할까요? 저장된 서버 URL·API 키·모델이 삭제됩니다.',
  },
}

const BUILTIN_SERVER = '루모라 AI 서버'
const URL_EXAMPLES = '예: https://openrouter.ai/api · https://api.openai.com/v1 · http://localhost:8080/v1'

function effortLabel(effort: string): string {
  return REASONING_EFFORT_LABELS.find((option) => option.id === effort)?.label ?? effort
}

function withEffort(text: string, effort: string | undefined): string {
  return effort ? `${text} · 추론 ${effortLabel(effort)}` : text
}

function currentText(form: AiSettingsForm, nothingSet: string): string {
  if (form.serverModel) return withEffort(`${BUILTIN_SERVER} · ${form.serverModel}`, form.builtin?.reasoning)
  if (form.current) return withEffort(`${form.current.url || BUILTIN_SERVER} · ${form.current.model}`, form.current.reasoning)
  if (form.usingBuiltin) return '루모라 AI 서버 사용 중 — 접속 후 모델을 선택해 저장하세요'
  return nothingSet
}

function connectHint(form: AiSettingsForm): string {
  if (form.usingBuiltin) return '루모라 AI 서버·키로 접속합니다'
  return !form.typedKey.trim() && form.savedKeyFits ? '저장된 키로 접속합니다' : ''
}

interface ChoiceRowProps {
  id: string
  label: string
  value: string
  choices: readonly ChoiceOption[]
  onChange(value: string): void
  /// Entries shown before the choices, such as the model default or a stored value not listed.
  leading?: readonly ChoiceOption[]
  children?: ReactNode
}

function ChoiceRow({ id, label, value, choices, onChange, leading = [], children }: ChoiceRowProps) {
  return (
    <div className="task-settings-row">
      <label htmlFor={id}>{label}</label>
      <select id={id} value={value} onChange={(event) => onChange(event.target.value)}>
        {[...leading, ...choices].map((option) => (
          <option key={option.id} value={option.id}>
            {option.label}
          </option>
        ))}
      </select>
      {children}
    </div>
  )
}

function ModelChoices({ form, id }: { form: AiSettingsForm; id: string }) {
  const models = form.shownModels.map((model) => ({ id: model.id, label: model.name }))
  const unlisted = models.some((model) => model.id === form.model) ? [] : [{ id: form.model, label: form.model }]
  return (
    <>
      {form.vendorChoices.length > 0 && (
        <ChoiceRow id={`${id}-vendor`} label="회사" value={form.vendor} choices={form.vendorChoices} onChange={form.chooseVendor} />
      )}
      {(form.models !== null || form.model) && (
        <ChoiceRow id={`${id}-model`} label="모델" value={form.model} choices={models} leading={unlisted} onChange={form.setModel}>
          {form.vendorChoices.length > 0 && models.length === 0 && <span className="task-settings-note">해당 회사의 모델이 없습니다</span>}
        </ChoiceRow>
      )}
      {form.reasoningChoices.length > 0 && (
        <ChoiceRow
          id={`${id}-reasoning`}
          label="추론 정도"
          value={form.reasoning}
          choices={form.reasoningChoices}
          leading={[{ id: '', label: '모델 기본값' }]}
          onChange={form.setReasoning}
        />
      )}
    </>
  )
}

/// The connection of one AI profile: server address, optional key, model list, model and effort.
export function AiSettings({ profile = 'utility' }: { profile?: AiProfile }) {
  const ui = PROFILE_UI[profile]
  const form = useAiSettingsForm(profile, ui.resetQuestion)
  const id = `ai-settings-${profile}`
  const hint = connectHint(form)
  const keyPlaceholder = form.usingBuiltin ? '루모라 AI 키 사용 중' : maskSettingValue(PROFILE_KEYS[profile].key, form.savedKey) || '미설정'

  return (
    <section className="ai-settings" aria-labelledby={`${id}-heading`}>
      <div className="task-settings-group-head" id={`${id}-heading`}>
        {ui.heading}
      </div>
      <div className="task-settings-row">
        <span className="task-settings-label">현재 설정</span>
        <div className="ai-settings-current" data-testid={`${id}-current`} title={currentText(form, ui.nothingSet)}>
          {currentText(form, ui.nothingSet)}
        </div>
      </div>
      <div className="task-settings-row">
        <label htmlFor={`${id}-url`}>서버 URL</label>
        <input
          id={`${id}-url`}
          type="text"
          autoComplete="off"
          spellCheck={false}
          value={form.url}
          placeholder={form.builtin ? '루모라 AI 서버 사용 중 — 직접 입력하면 그 서버를 사용합니다' : URL_EXAMPLES}
          onChange={(event) => form.setUrl(event.target.value)}
        />
      </div>
      <div className="task-settings-row">
        <label htmlFor={`${id}-key`}>API Key (선택)</label>
        <input
          id={`${id}-key`}
          type="password"
          autoComplete="off"
          value={form.typedKey}
          disabled={form.usingBuiltin}
          placeholder={keyPlaceholder}
          onChange={(event) => form.setTypedKey(event.target.value)}
        />
      </div>
      {form.serverModel ? (
        <div className="task-settings-note">
          에이전트 모델은 루모라 AI 서버에서 지정합니다 (채팅할 때마다 최신 값을 받아 옵니다). 직접 고르려면 서버 URL과 API Key를
          입력하세요.
        </div>
      ) : (
        <>
          <div className="task-settings-actions">
            {hint && <span className="task-settings-note">{hint}</span>}
            <button type="button" className="task-settings-save" disabled={form.connecting || !form.effectiveUrl} onClick={form.connect}>
              {form.connecting ? '접속 중...' : '접속'}
            </button>
          </div>
          <ModelChoices form={form} id={id} />
        </>
      )}
      <div className="task-settings-actions">
        <button type="button" className="task-settings-reset" disabled={form.saving} onClick={form.reset}>
          초기화
        </button>
        {form.saved && <span className="task-settings-saved">저장됨</span>}
        {!form.serverModel && (
          <button type="button" className="task-settings-save" disabled={form.saving || !form.model || !form.effectiveUrl} onClick={form.save}>
            {form.saving ? '저장 중...' : '저장'}
          </button>
        )}
      </div>
      {form.error && <div className="task-settings-error">{form.error}</div>}
    </section>
  )
}
