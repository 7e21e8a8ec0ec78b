import { SttSettings } from './SttSettings'
import { AiSettings } from './AiSettings'
import { ApiKeyActions, ApiKeyRows, SensitivityRow } from './ApiKeyFields'
import { BuiltinAiGroup } from './BuiltinAiGroup'
import type { ApiKeyForm, KeywordRange } from './useApiKeyForm'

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

const RANGES: readonly KeywordRange[] = ['20', '40', '60']

const OFF_NOTE = 'QORS를 로그인하면 AI 기능이 활성화 됩니다. 활성화 없이 아래 Key를 직접 입력해서 사용도 가능합니다.'

/// The "API KEY" sub-tab: built-in AI, the web-search keyword settings, the two API keys, the AI
/// profiles and speech.
export function ApiKeySettings({ form, builtinAi }: { form: ApiKeyForm; builtinAi: BuiltinAiState }) {
  return (
    <>
      {builtinAi.offered && (
        <BuiltinAiGroup
          active={builtinAi.active}
          activating={builtinAi.activating}
          loginId={builtinAi.loginId}
          offNote={OFF_NOTE}
          activeNotes="separate"
          onActivate={builtinAi.activate}
          onDeactivate={builtinAi.deactivate}
        />
      )}
      <div className="task-settings-group-head">Brave Search 설정</div>
      <SensitivityRow form={form} />
      <div className="task-settings-row">
        <span className="task-settings-label" title="Shift+Enter로 검색할 때 커서 앞뒤 몇 글자에서 키워드를 뽑을지">
          추출 키워드 범위
        </span>
        <div className="task-settings-provider" role="radiogroup" aria-label="추출 키워드 범위">
          {RANGES.map((range) => (
            <label key={range} title={`커서 앞뒤 ${range}자씩 발췌해 추출`}>
              <input type="radio" name="search-keyword-range" checked={form.range === range} onChange={() => form.chooseRange(range)} />
              {`±${range}자`}
            </label>
          ))}
        </div>
      </div>
      <ApiKeyRows form={form} builtinActive={builtinAi.active} />
      <ApiKeyActions form={form} />
      {/* Rebuilt whenever built-in AI is switched, so they read the built-in connection afresh. */}
      <AiSettings key={`utility-${builtinAi.active}`} profile="utility" />
      <AiSettings key={`chat-${builtinAi.active}`} profile="chat" />
      <div className="task-settings-group-head">음성</div>
      <SttSettings key={`stt-${builtinAi.active}`} />
    </>
  )
}
