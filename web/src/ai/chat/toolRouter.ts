/// The router: one short request before a turn's first step picks the tool groups the message may
/// need, so the first step offers only those and the core tools. Any doubt offers every tool.
import { getAppSettings } from '../../data/settings/settingsStore'
import { overlayBuiltinAi } from '../builtin/builtinAi'
import { chatJsonDetailed, type JsonAnswer } from '../llmClient'
import { resolveProfileConfig, type AiProfile } from '../profiles'
import type { ChatTool } from './chatTool'

export const CORE_TOOLS: readonly string[] = ['search_notes', 'ask_user_options']

export interface ToolGroup {
  key: string
  /// The line the router model reads for the group.
  hint: string
  tools: readonly string[]
}

const examples = (...requests: string[]) => ` (${requests.map((request) => `"${request}"`).join(', ')})`

export const TOOL_GROUPS: readonly ToolGroup[] = [
  { key: 'notes', hint: '메모·할일·폴더를 새로 만들어 저장' + examples('메모 작성해줘', '적어줘', '폴더 만들어줘'), tools: ['create_note', 'create_folder'] },
  {
    key: 'todos',
    hint: '이 앱의 할일 패널(상단 할일 아이콘) 조회 — 남은 할일·마감·폴더별 할일 카드' + examples('내 할일 뭐 남았어', '오늘 마감 할일', '○○ 폴더 할일 보여줘'),
    tools: ['list_app_todos'],
  },
  {
    key: 'holiday',
    hint: '한국 공휴일 조회' + examples('이번 달 공휴일 언제야', '다음 휴일 언제', '추석 연휴 며칠', '○일 쉬는 날이야'),
    tools: ['list_holidays'],
  },
  { key: 'web', hint: '웹 검색·웹페이지 읽기 — 최신 뉴스·시세·근황 질문, 사용자가 준 링크(URL)의 내용 확인·요약', tools: ['search_web', 'fetch_url'] },
  { key: 'settings', hint: '앱 설정 조회·변경' + examples('지금 테마 뭐야', '다크 모드로 바꿔줘'), tools: ['get_settings', 'update_settings'] },
  {
    key: 'manual',
    hint: '이 앱의 기능·사용법·설정 방법 질문 — 어떤 기능이 있는지·어떻게 쓰는지 묻는 것 전반' + examples('단축키 뭐 있어', '동기화 어떻게 해', '요약 어떻게 해', '이런 기능 있어?'),
    tools: ['read_manual'],
  },
  {
    key: 'share',
    hint: '다른 사용자와 주고받은 공유 메모 조회' + examples('공유받은 메모 있어?', '○○이 공유한 메모 보여줘', '내가 공유한 메모 뭐야'),
    tools: ['list_shared_notes'],
  },
  {
    key: 'app',
    hint: '이 앱의 화면 열기·이동' + examples('설정 열어줘', '홈으로 가줘', '도움말 보여줘', '회의실 예약 화면 열어줘', '그 폴더/메모 열어줘'),
    tools: ['open_app_screen'],
  },
  {
    key: 'qors',
    hint:
      '루모라 업무 — QORS 접속 이력·일일업무보고 생성/등록·회의실 조회/예약·내 근태 조회·사내요청 조회' +
      examples('오늘 QORS에서 뭐 했지', '일일업무보고 써줘/등록해줘', '내일 10시 회의실 예약해줘', '이번 달 실근무시간 얼마야', '진행중인 사내요청 뭐 있어'),
    tools: [
      'get_qor_history',
      'manage_daily_report',
      'get_meeting_rooms',
      'manage_room_booking',
      'get_work_status',
      'get_inhouse_requests',
      'get_inhouse_request_detail',
    ],
  },
  { key: 'calendar', hint: '구글 캘린더 일정 조회·추가·수정·삭제' + examples('오늘 일정 뭐 있어', '내일 3시 회의 잡아줘'), tools: ['list_calendar_events', 'manage_calendar_event'] },
  { key: 'mail', hint: 'Gmail 조회·읽음·보관·휴지통' + examples('안 읽은 메일 있어', '그 메일 지워줘'), tools: ['list_emails', 'manage_email'] },
  {
    key: 'gtasks',
    hint: '구글 계정의 할 일(Google Tasks) 조회·추가·완료·삭제' + examples('구글 할일 뭐 남았어') + ' — 앱 할일 패널은 todos',
    tools: ['list_google_tasks', 'manage_google_task'],
  },
  {
    key: 'notion',
    hint: '노션(Notion) 페이지 검색·읽기 ("노션에서 ○○ 찾아줘", "그 노션 페이지 요약해줘", 노션 링크 내용 확인)',
    tools: ['search_notion', 'get_notion_page'],
  },
]

export const ROUTER_TIMEOUT_MS = 8000
export const ROUTER_PROFILE: AiProfile = 'chat'
export const CONTEXT_CHARS = 200
const CONTEXT_MESSAGES = 4
const ROUTER_MAX_TOKENS = 120

/// The router's system prompt: the answer form, one line per group, the rules.
export function routerSystem(): string {
  return [
    '너는 메모 앱 AI 채팅의 도구 선별기다. 사용자 요청을 처리하는 데 필요할 수 있는 도구 그룹을 아래에서 골라 JSON으로만 답하라: {"groups": ["이름", ...]}',
    ...TOOL_GROUPS.map((group) => `- ${group.key}: ${group.hint}`),
    '규칙: 조금이라도 관련 있을 것 같으면 포함하라 (빠뜨리는 쪽이 더 나쁘다). 직전 대화가 특정 주제(일정·메일·할일 등)를 다뤘고 이번 요청이 그것을 가리킬 수 있으면 그 그룹을 포함하라. 잡담·일반 지식 질문이면 빈 배열이어도 된다. 메모 검색은 항상 제공되므로 고르지 않아도 된다.',
  ].join('\n')
}

export interface RouterMessage {
  role: 'user' | 'assistant'
  content: string
}

/// The last four earlier messages, each cut to 200 characters, then the request itself.
export function buildRouterUser(text: string, earlier: readonly RouterMessage[]): string {
  const context = earlier
    .slice(-CONTEXT_MESSAGES)
    .map((message) => `${message.role === 'user' ? '사용자' : '어시스턴트'}: ${message.content.slice(0, CONTEXT_CHARS)}`)
  return [...context, `이번 요청: ${text}`].join('\n')
}

const GROUP_KEYS = new Set(TOOL_GROUPS.map((group) => group.key))

/// The chosen group keys, trimmed, lower-cased and without repeats; null when the answer is not
/// `{"groups": [...]}` of known keys (one unknown key spoils the whole answer).
export function parseRouterGroups(answer: unknown): string[] | null {
  if (typeof answer !== 'object' || answer === null || Array.isArray(answer)) return null
  const groups = (answer as { groups?: unknown }).groups
  if (!Array.isArray(groups)) return null
  const keys: string[] = []
  for (const group of groups) {
    if (typeof group !== 'string') return null
    const key = group.trim().toLowerCase()
    if (!key) continue
    if (!GROUP_KEYS.has(key)) return null
    if (!keys.includes(key)) keys.push(key)
  }
  return keys
}

/// The core tools and those of the chosen groups, in the order of `available`; every available tool
/// when that leaves nothing or no core tool is available.
export function toolsForGroups(keys: readonly string[], available: readonly ChatTool[]): ChatTool[] {
  const wanted = new Set([...CORE_TOOLS, ...TOOL_GROUPS.filter((group) => keys.includes(group.key)).flatMap((group) => group.tools)])
  const chosen = available.filter((tool) => wanted.has(tool.name))
  const hasCore = available.some((tool) => CORE_TOOLS.includes(tool.name))
  return chosen.length === 0 || !hasCore ? [...available] : chosen
}

/// True when a chat profile resolves from the settings with the built-in AI laid over.
export async function routerModelConfigured(): Promise<boolean> {
  try {
    return resolveProfileConfig(overlayBuiltinAi(await getAppSettings()), ROUTER_PROFILE) !== null
  } catch {
    return false
  }
}

/// How the router asks; tests hand in a scripted one.
export type RouterAsk = (system: string, user: string, maxTokens: number, profile: AiProfile, signal: AbortSignal) => Promise<JsonAnswer>

/// The tools for the turn's first step; never rejects. Stops after 8 s or when the turn's signal fires.
export async function routeTools(
  text: string,
  earlier: readonly RouterMessage[],
  available: readonly ChatTool[],
  signal?: AbortSignal,
  ask: RouterAsk = chatJsonDetailed,
): Promise<ChatTool[]> {
  const all = [...available]
  const limit = new AbortController()
  const stop = () => limit.abort()
  // A timer rather than AbortSignal.timeout, so the limit runs on the same clock as the page's timers.
  const timer = setTimeout(stop, ROUTER_TIMEOUT_MS)
  signal?.addEventListener('abort', stop)
  try {
    const stopped = new Promise<null>((resolve) => limit.signal.addEventListener('abort', () => resolve(null)))
    if (signal?.aborted || !(await routerModelConfigured())) return all
    const answer = await Promise.race([stopped, ask(routerSystem(), buildRouterUser(text, earlier), ROUTER_MAX_TOKENS, ROUTER_PROFILE, limit.signal)])
    const keys = answer && answer.error === null ? parseRouterGroups(answer.data) : null
    return keys === null ? all : toolsForGroups(keys, available)
  } catch {
    return all
  } finally {
    clearTimeout(timer)
    signal?.removeEventListener('abort', stop)
  }
}
