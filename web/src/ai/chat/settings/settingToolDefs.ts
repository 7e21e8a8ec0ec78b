/// Which settings the chat may see and which it may change, and how their values read to the model.
import { IS_MOBILE } from '../../../data/runtime'
import { MD_COLOR_DEFS } from '../../../data/settings/settingKeys'
import { maskSettingValue } from '../../../data/settings/settingsStore'
import { REASONING_EFFORT_LABELS } from '../../models'

export type SettingKind = 'text' | 'secret' | 'enum' | 'bool' | 'color'

export interface SettingToolDef {
  key: string
  label: string
  group: string
  kind: SettingKind
  /// The allowed values of an enum.
  options: readonly string[]
  hint: string
  writable: boolean
  /// Where the user changes it by hand.
  settingsPath: string
  desktopOnly: boolean
  /// The stored "off" value of a bool.
  offValue: string
}

const UTILITY_PATH = '설정 > AI 설정 > 단순처리 모델 설정(요약/검색/수정)'
const CHAT_PATH = '설정 > AI 설정 > 에이전트 모델 설정 (복잡한 요청 처리)'
const VOICE_PATH = '설정 > AI 설정 > 음성'
const BRAVE_PATH = '설정 > AI 설정 > Brave Search 설정'
const EFFORTS = ['', ...REASONING_EFFORT_LABELS.map((effort) => effort.id)]

type Row = Pick<SettingToolDef, 'key' | 'label' | 'group' | 'kind' | 'settingsPath'> & Partial<SettingToolDef>

function define(row: Row): SettingToolDef {
  return { options: [], hint: '', writable: false, desktopOnly: false, offValue: '', ...row }
}

/// The catalogue in the order the model reads it; on phones the desktop-only rows are left out.
export function settingToolDefs(isMobile: boolean): SettingToolDef[] {
  const themePath = isMobile ? '설정 > 서식 · 테마' : '설정 > 테마 및 서식'
  const syncPath = isMobile ? '설정 > 동기화' : '설정 > 데이터 동기화'
  const utility = 'AI (요약/검색/수정)'
  const chat = 'AI 채팅'
  const rows: SettingToolDef[] = [
    define({ key: 'ai_util_api_url', label: '요약/검색/수정 AI 서버 URL', group: utility, kind: 'text', settingsPath: UTILITY_PATH }),
    define({ key: 'ai_util_api_key', label: '요약/검색/수정 AI API 키', group: utility, kind: 'secret', settingsPath: UTILITY_PATH }),
    define({ key: 'ai_util_model', label: '요약/검색/수정 AI 모델', group: utility, kind: 'text', settingsPath: UTILITY_PATH }),
    define({
      key: 'ai_util_reasoning', label: '요약/검색/수정 AI 추론 정도', group: utility, kind: 'enum', settingsPath: UTILITY_PATH,
      options: EFFORTS, hint: '빈 값은 모델 기본값', writable: true,
    }),
    define({ key: 'ai_chat_api_url', label: 'AI 채팅 서버 URL', group: chat, kind: 'text', settingsPath: CHAT_PATH }),
    define({ key: 'ai_chat_api_key', label: 'AI 채팅 API 키', group: chat, kind: 'secret', settingsPath: CHAT_PATH }),
    define({ key: 'ai_chat_model', label: 'AI 채팅 모델', group: chat, kind: 'text', settingsPath: CHAT_PATH }),
    define({
      key: 'ai_chat_reasoning', label: 'AI 채팅 추론 정도', group: chat, kind: 'enum', settingsPath: CHAT_PATH, options: EFFORTS, writable: true,
      hint: '빈 값은 모델 기본값. 루모라 AI로 에이전트를 쓰는 동안은 서버가 지정한 모델·추론 정도가 우선',
    }),
    define({ key: 'stt_api_key', label: '음성 인식(STT) OpenAI API 키', group: '음성', kind: 'secret', settingsPath: VOICE_PATH, desktopOnly: true }),
    define({
      key: 'stt_use_search_key', label: '음성 인식이 검색 그룹 키를 공유', group: '음성', kind: 'bool', settingsPath: VOICE_PATH,
      offValue: '0', writable: true, desktopOnly: true,
    }),
    define({
      key: 'stt_mode', label: '음성 전사 모드', group: '음성', kind: 'enum', settingsPath: VOICE_PATH, options: ['live', 'turn'],
      hint: 'live=실시간 미리보기, turn=턴 단위 전사·저비용(기본)', writable: true, desktopOnly: true,
    }),
    define({ key: 'brave_search_api_key', label: 'Brave Search API 키', group: '검색', kind: 'secret', settingsPath: BRAVE_PATH }),
    define({ key: 'task_openai_api_key', label: 'OpenAI API 키', group: '검색', kind: 'secret', settingsPath: BRAVE_PATH, hint: '검색의 유사 항목(RAG 임베딩)용' }),
    define({
      key: 'search_keyword_sensitivity', label: '단어 추출 감도', group: '검색', kind: 'enum', settingsPath: BRAVE_PATH,
      options: ['normal', 'sensitive'], hint: 'normal=보통, sensitive=민감', writable: true,
    }),
    define({
      key: 'search_keyword_range', label: '추출 키워드 범위(실시간 검색, ±자)', group: '검색', kind: 'enum', settingsPath: BRAVE_PATH,
      options: ['20', '40', '60'], writable: true, desktopOnly: true,
    }),
    define({ key: 'server_url', label: '공용 서버 주소', group: '서버·동기화', kind: 'text', settingsPath: isMobile ? '설정 > 서버 설정' : '설정 > 업데이트' }),
    define({ key: 'sync_server_url', label: '동기화 서버 주소', group: '서버·동기화', kind: 'text', settingsPath: syncPath }),
    define({ key: 'sync_id', label: '동기화 아이디', group: '서버·동기화', kind: 'text', settingsPath: syncPath }),
    define({ key: 'sync_enabled', label: '기기 간 동기화', group: '서버·동기화', kind: 'bool', settingsPath: syncPath, writable: true }),
    define({
      key: 'editor_live_preview', label: '마크다운 라이브 서식', group: '기능', kind: 'bool', settingsPath: '설정 > 기능', offValue: '0',
      hint: '끄면 에디터가 마크다운 원문 그대로 표시', writable: true, desktopOnly: true,
    }),
    define({
      key: 'app_theme', label: '앱 테마', group: '외형', kind: 'enum', settingsPath: themePath, options: ['light', 'dark'],
      hint: 'light=라이트, dark=다크', writable: true,
    }),
    ...MD_COLOR_DEFS.map((color) =>
      define({
        key: color.key, label: `마크다운 ${color.label} 색상`, group: '외형', kind: 'color', settingsPath: themePath,
        hint: '#rrggbb, 빈 값은 기본색', writable: true,
      }),
    ),
  ]
  return isMobile ? rows.filter((row) => !row.desktopOnly) : rows
}

export const SETTING_TOOL_DEFS: readonly SettingToolDef[] = settingToolDefs(IS_MOBILE)

/// The value as the model and the settings card show it; secrets only masked.
export function displayValue(def: SettingToolDef, value: string): string {
  if (def.kind === 'bool') return value === '1' ? '켜짐' : '꺼짐'
  if (def.kind === 'secret') return value ? maskSettingValue(def.key, value) : '(미설정)'
  if (value.trim()) return value
  return def.kind === 'color' ? '(기본색)' : '(미설정 — 기본값)'
}

const TRUE_WORDS = ['1', 'true', 'on', 'yes']
const FALSE_WORDS = ['', '0', 'false', 'off', 'no']

/// "1" for the words of on, the off value for the words of off, null for anything else.
export function normalizeBool(text: string, offValue = ''): string | null {
  const word = text.trim().toLowerCase()
  if (TRUE_WORDS.includes(word)) return '1'
  if (FALSE_WORDS.includes(word)) return offValue
  return null
}
