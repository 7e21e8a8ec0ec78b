/// The catalogue of known settings: keys in order, defaults, synced and secret keys, markdown colours.

export interface MdColorDef {
  key: string
  cssVar: string
  label: string
  light: string
  dark: string
}

export const MD_COLOR_DEFS: readonly MdColorDef[] = [
  { key: 'md_h1_color', cssVar: '--md-h1-color', label: '제목 1', light: '#bd71ad', dark: '#d98cc8' },
  { key: 'md_h2_color', cssVar: '--md-h2-color', label: '제목 2', light: '#7392c3', dark: '#9db4e8' },
  { key: 'md_h3_color', cssVar: '--md-h3-color', label: '제목 3', light: '#4fa691', dark: '#6fc7ac' },
  { key: 'md_h4_color', cssVar: '--md-h4-color', label: '제목 4', light: '#c08552', dark: '#e0a272' },
  { key: 'md_bold_color', cssVar: '--md-bold-color', label: '굵게', light: '#474060', dark: '#e8dff5' },
  { key: 'md_italic_color', cssVar: '--md-italic-color', label: '기울임', light: '#8a63b8', dark: '#b79adf' },
  { key: 'md_code_color', cssVar: '--md-code-color', label: '코드 글자', light: '#e8e4f0', dark: '#e8e4f0' },
  { key: 'md_code_bg', cssVar: '--md-code-bg', label: '코드 배경', light: '#2d2b3d', dark: '#1a1235' },
  { key: 'md_quote_color', cssVar: '--md-quote-color', label: '인용', light: '#6c6486', dark: '#a795c4' },
  { key: 'md_hr_color', cssVar: '--md-hr-color', label: '구분선', light: '#d5c9ee', dark: '#5e548e' },
]

export const MD_COLOR_DEFAULTS: Record<string, string> = Object.fromEntries(MD_COLOR_DEFS.map((def) => [def.key, def.light]))

// [key, default, synced, secret]
const CATALOGUE: readonly [string, string, boolean, boolean][] = [
  ['ai_util_api_url', '', true, false],
  ['ai_util_api_key', '', true, true],
  ['ai_util_model', '', true, false],
  ['ai_util_reasoning', '', true, false],
  ['ai_chat_api_url', '', true, false],
  ['ai_chat_api_key', '', true, true],
  ['ai_chat_model', '', true, false],
  ['ai_chat_reasoning', '', true, false],
  ['ai_provider', 'gemma4', true, false],
  ['gemma4_api_url', '', true, false],
  ['gemma4_api_key', '', true, true],
  ['gemma4_model', '', true, false],
  ['openrouter_api_key', '', false, true],
  ['openrouter_model', '', false, false],
  ['openrouter_reasoning', '', false, false],
  ['task_openai_api_key', '', true, true],
  ['stt_api_key', '', false, true],
  ['stt_use_search_key', '1', false, false],
  ['stt_mode', 'turn', false, false],
  ['brave_search_api_key', '', true, true],
  ['ai_builtin_active', '', false, false],
  ['ai_builtin_cache', '', false, true],
  ['search_keyword_sensitivity', 'normal', false, false],
  ['search_keyword_range', '20', false, false],
  ['editor_live_preview', '1', false, false],
  ['organize_presets', '', true, false],
  ['server_url', '', false, false],
  ['sync_server_url', '', false, false],
  ['sync_id', '', false, false],
  ['sync_keys', '', false, true],
  ['sync_enabled', '', false, false],
  ['app_theme', 'light', false, false],
  ['qor_auth_token', '', false, true],
  ['qor_company_id', '', false, false],
  ['qor_login_id', '', false, false],
  ['qor_cred_key', '', false, true],
  ['qor_saved_password', '', false, true],
  ['qor_user_report_mark', '', false, false],
  ['qor_report_manual', '', false, false],
  ['qor_report_result', '', false, false],
  ['qor_report_approval_line', '', false, false],
  ['git_report_repos', '', false, false],
  ['git_report_author_email', '', false, false],
  ['google_tokens', '', false, true],
  // The Google project this build is registered in; a build for a registration sets both defaults.
  ['google_client_id', '', false, false],
  ['google_client_secret', '', false, true],
  ['google_calendars', '', false, false],
  ['notion_tokens', '', false, true],
  ['home_dashboard_layout', '', true, false],
  ['vaz_login_id', '', false, false],
  ['vaz_password', '', false, true],
  ['vaz_account', '', false, false],
  ...MD_COLOR_DEFS.map((def): [string, string, boolean, boolean] => [def.key, def.light, false, false]),
]

export const SETTING_KEYS: readonly string[] = CATALOGUE.map(([key]) => key)
export const DEFAULTS: Readonly<Record<string, string>> = Object.fromEntries(CATALOGUE.map(([key, value]) => [key, value]))
export const SYNCED_SETTING_KEYS: readonly string[] = CATALOGUE.filter(([, , synced]) => synced).map(([key]) => key)
export const SECRET_SETTING_KEYS: ReadonlySet<string> = new Set(CATALOGUE.filter(([, , , secret]) => secret).map(([key]) => key))

export type AppSettings = Record<string, string>
