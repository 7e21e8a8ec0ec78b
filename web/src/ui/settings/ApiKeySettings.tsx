import { SttSettings } from '../../voice/SttSettings'
import { AiSettings } from './AiSettings'
import { API_KEY_FIELDS } from './settingsTabs'
import type { ApiKeyForm, KeywordRange, KeywordSensitivity } from './useApiKeyForm'

/// The workspace's built-in AI state, as the settings page shows and changes it.
export interface BuiltinAiState {
  /// Whether built-in AI can be offered at all (`hasBuiltinAi`).
  offered: boolean
  active: boolean
  activating: boolean
  loginId: string | null
  activate(): void
  deactivate(): void
}

const SENSITIVITIES: readonly { value: KeywordSensitivity; label: string; tip: string }[] = [
  { value: 'sensitive', label: '민감', tip: '일상 표현을 제외한 검색 가능한 단어를 전부 추출 (최대 10개)' },
  { value: 'normal', label: '보통', tip: '도움될 만한 대상 위주로 추출 (최대 5개)' },
]

const RANGES: readonly KeywordRange[] = ['20', '40', '60']

function BuiltinAiGroup({ builtinAi }: { builtinAi: BuiltinAiState }) {
  return (
    <>
      <div className="task-settings-group-head">루모라 AI</div>
      {builtinAi.active ? (
        <>
          <div className="task-settings-note">
            활성화됨{builtinAi.loginId ? ` — ${builtinAi.loginId}` : ''} · 서버에서 받은 키를 사용합니다
          </div>
          <div className="task-settings-note">
            모델·추론 정도는 아래 단순처리/에이전트 그룹에서 선택하세요. 직접 입력한 값이 있으면 그 값이 우선하며, 비활성화하면 받아 둔
            키가 삭제됩니다 (로그아웃 시에도 비활성화)
          </div>
          <div className="task-settings-actions">
            <button type="button" className="task-settings-reset" title="받아 둔 키를 삭제하고 비활성화합니다" onClick={builtinAi.deactivate}>
              비활성화
            </button>
          </div>
        </>
      ) : (
        <>
          <div className="task-settings-note">
            QORS를 로그인하면 AI 기능이 활성화 됩니다. 활성화 없이 아래 Key를 직접 입력해서 사용도 가능합니다.
          </div>
          <div className="task-settings-actions">
            <button type="button" className="task-settings-save" disabled={builtinAi.activating} onClick={builtinAi.activate}>
              {builtinAi.activating ? '활성화 중...' : '활성화'}
            </button>
          </div>
        </>
      )}
    </>
  )
}

/// The "API KEY" sub-tab: built-in AI, the web-search keyword settings, the two API keys, the AI
/// profiles and speech.
export function ApiKeySettings({ form, builtinAi }: { form: ApiKeyForm; builtinAi: BuiltinAiState }) {
  const nothingEntered = API_KEY_FIELDS.every((field) => !form.entered[field.key].trim())
  return (
    <>
      {builtinAi.offered && <BuiltinAiGroup builtinAi={builtinAi} />}
      <div className="task-settings-group-head">Brave Search 설정</div>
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
      <div className="task-settings-row">
        <span className="task-settings-label" title="Shift+Enter로 검색할 때 커서 앞뒤 몇 글자에서 키워드를 뽑을지">
          추출 키워드 범위
        </span>
        <div className="task-settings-provider" role="radiogroup" aria-label="추출 키워드 범위">
          {RANGES.map((range) => (
            <label key={range} title={`커서 앞뒤 ${range}자씩 발췌해 추출`}>
              <input type="radio" name="search-keyword-range" checked={form.range === range} onChange={() => form.chooseRange(range)} />
              ±{range}자
            </label>
          ))}
        </div>
      </div>
      {API_KEY_FIELDS.map((field) => (
        <div className="task-settings-row" key={field.key}>
          <label htmlFor={`api-key-${field.key}`}>{field.label}</label>
          <input
            id={`api-key-${field.key}`}
            type="password"
            autoComplete="off"
            value={form.entered[field.key]}
            placeholder={form.masked[field.key] || (builtinAi.active ? '루모라 AI 키 사용 중' : '미설정')}
            onChange={(event) => form.enter(field.key, event.target.value)}
          />
        </div>
      ))}
      <div className="task-settings-actions">
        <button type="button" className="task-settings-reset" disabled={form.saving} onClick={form.reset}>
          초기화
        </button>
        {form.saved && <span className="task-settings-saved">저장됨</span>}
        <button type="button" className="task-settings-save" disabled={form.saving || nothingEntered} onClick={form.save}>
          {form.saving ? '저장 중...' : '저장'}
        </button>
      </div>
      {/* Rebuilt whenever built-in AI is switched, so they read the built-in connection afresh. */}
      <AiSettings key={`utility-${builtinAi.active}`} profile="utility" />
      <AiSettings key={`chat-${builtinAi.active}`} profile="chat" />
      <div className="task-settings-group-head">음성</div>
      <SttSettings key={`stt-${builtinAi.active}`} />
    </>
  )
}
