import { SttSettings } from '../../voice/SttSettings'
import { AiSettings } from './AiSettings'
import { ApiKeyActions, ApiKeyRows, SensitivityRow } from './ApiKeyFields'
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
  return (
    <>
      {builtinAi.offered && <BuiltinAiGroup builtinAi={builtinAi} />}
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
              ±{range}자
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
