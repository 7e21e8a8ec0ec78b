/// The daily work report written by the AI from every source of the day and the user's own notes.
/// A source that cannot be read is listed beside the report and never stops it.
import { frameExternalText } from '../externalText'
import { chatCompletion, isAiConfigured, type ChatMessage, type CompletionOptions } from '../llmClient'
import { formatDateIso } from '../../data/localTime'
import type { DailyReport } from '../../data/ports/workIntegrations'
import { IS_MOBILE } from '../../data/runtime'
import type { QorHistoryEntry } from '../../integrations/company/qorHistory'
import { getTodayQorHistory } from '../../integrations/company/qorHistoryCache'
import { getTodayBoard, type BoardFetchResult } from '../../integrations/company/qorsBoard'
import { getTodayRequests, type BoardRequest } from '../../integrations/company/reqBoard'
import { getGoogleConnection } from '../../integrations/google/googleAuth'
import { fetchTodayCalendar, fetchTodayMail, type TodayCalendar, type TodayMail } from '../../integrations/google/todaySources'
import { fetchTodayGitReport, type GitReport } from '../../integrations/report/gitReport'
import {
  buildCalendarDigest,
  buildGitDigest,
  buildMailDigest,
  buildQorsBoardDigest,
  buildQorsDigest,
  buildReqBoardDigest,
  buildTasksDigest,
  clampText,
  DIGEST_LIMITS,
} from '../../integrations/report/reportDigests'
import { fetchTodayReportTasks, type ReportTasks } from '../../integrations/report/reportTasks'

export type ReportFailure = DailyReport['failures'][number]

export interface ReportSection {
  label: string
  text: string
}

/// What the composition reads; the live ones by default, tests hand in their own.
export interface DailyReportSources {
  isAiConfigured(): Promise<boolean>
  getGoogleConnection(): Promise<{ connected: boolean }>
  isMobile: boolean
  fetchTodayReportTasks(day: Date): Promise<ReportTasks>
  getTodayQorHistory(day: Date): Promise<QorHistoryEntry[]>
  getTodayRequests(): Promise<BoardRequest[]>
  getTodayBoard(day: Date): Promise<BoardFetchResult>
  fetchTodayGitReport(day: Date): Promise<GitReport>
  fetchTodayMail(day: Date): Promise<TodayMail>
  fetchTodayCalendar(day: Date): Promise<TodayCalendar>
  chatCompletion(messages: ChatMessage[], options: CompletionOptions): Promise<string>
}

export const LIVE_SOURCES: DailyReportSources = {
  isAiConfigured,
  getGoogleConnection,
  isMobile: IS_MOBILE,
  fetchTodayReportTasks,
  getTodayQorHistory,
  getTodayRequests,
  getTodayBoard,
  fetchTodayGitReport,
  fetchTodayMail,
  fetchTodayCalendar,
  chatCompletion,
}

export const COMPOSE_SYSTEM = [
  '너는 사용자가 직접 적은 메모와 각 시스템의 기록(QORS 사용 이력, 메일, 할 일, 캘린더, 사내요청, 업무요청 게시판, Git 커밋)을 바탕으로 하루 업무 기록을 일일업무보고로 정리하는 비서다.',
  '',
  '반드시 아래 형식으로만 출력한다. 인사말·설명·마무리 문장·코드블록은 쓰지 않는다:',
  '[YYYY-MM-DD]',
  '- 업무 내용 1',
  '- 업무 내용 2',
  '',
  '규칙:',
  '- 날짜는 사용자 메시지의 "오늘 날짜"를 그대로 쓴다.',
  '- 한 항목은 짧은 한 줄의 개조식으로 쓴다. 예: "- 거래처 급여대장 검토 및 수정 요청 회신"',
  '- 같은 업무의 기록(메일과 그 회신, 같은 주제의 메모·할 일·사내요청 등)은 한 항목으로 합친다.',
  '- 비슷한 항목은 하나씩 나열하지 말고 한 항목으로 요약한다.',
  '- 업무로서 의미 있는 것만 남기고 단순 공지, 광고 메일, 반복 조회는 뺀다.',
  '- QORS 사용 이력에서는 인사·급여 업무(급여계산, 수당·공제, 4대보험, 연말정산, 근태, 인사발령)를 주요 업무로 보고 먼저 고른다.',
  '- QORS 메뉴 사용은 업무 단위로 묶는다. 예: "- 급여대장 조회 등 급여 업무 확인 (12건)"',
  '- QORS 사용 이력에서 나온 항목은 최대 5줄로 하고, 넘치면 조회성 메뉴부터 합치거나 뺀다. 이 우선순위는 QORS 사용 이력에만 적용한다.',
  '- 한 작업의 Git 커밋은 메시지를 나열하지 말고 커밋 수와 함께 하나의 개발 항목으로 요약한다. 예: "- 로그인 화면 개선 개발 (커밋 4건)"',
  '- 사용자가 직접 입력한 내용은 하나도 빠뜨리지 않는다.',
  '- 기록에 없는 업무를 지어내지 않는다.',
  '- 중요한 업무를 먼저 쓰고, 항목은 최대 15개까지 쓴다.',
].join('\n')

/// The user prompt: the date, the user's own text and each section, clamped as a whole. Others
/// wrote the sections (mail, requests, posts, commits), so each is framed as external text.
export function buildComposeUserPrompt(date: string, userText: string, sections: readonly ReportSection[]): string {
  const parts = [`오늘 날짜: ${date}`]
  if (userText.trim()) parts.push(`[직접 입력]\n${userText.trim()}`)
  for (const section of sections) parts.push(`[${section.label}]\n${frameExternalText(section.label, section.text)}`)
  return clampText(parts.join('\n\n'), DIGEST_LIMITS.totalChars)
}

/// A quarter of the prompt's length, held between 1024 and 4096.
export function composeMaxTokens(promptLength: number): number {
  return Math.min(4096, Math.max(1024, Math.ceil(promptLength / 4)))
}

const errorMessage = (error: unknown) => (error instanceof Error ? error.message : String(error))

interface SourceRun {
  label: string
  /// The digest, with the failures the source reports beside its data.
  read(): Promise<{ text: string; failures?: ReportFailure[] }>
}

function reportSources(sources: DailyReportSources, day: Date, today: string, googleConnected: boolean): SourceRun[] {
  const runs: (SourceRun | null)[] = [
    {
      label: '할 일',
      read: async () => {
        const tasks = await sources.fetchTodayReportTasks(day)
        return { text: buildTasksDigest(tasks.items), failures: tasks.failures }
      },
    },
    { label: 'QORS 사용 이력', read: async () => ({ text: buildQorsDigest(await sources.getTodayQorHistory(day)) }) },
    { label: '사내요청', read: async () => ({ text: buildReqBoardDigest(await sources.getTodayRequests(), today) }) },
    {
      label: '업무요청 게시판',
      read: async () => {
        const boards = await sources.getTodayBoard(day)
        return {
          text: buildQorsBoardDigest(boards.reports),
          failures: boards.failures.map((failure) => ({ source: `업무요청 게시판(${failure.alias})`, message: failure.message })),
        }
      },
    },
    sources.isMobile
      ? null
      : {
          label: 'Git 커밋',
          read: async () => {
            const git = await sources.fetchTodayGitReport(day)
            return {
              text: buildGitDigest(git),
              failures: git.repos.flatMap((repo) => (repo.error === null ? [] : [{ source: `Git(${repo.label})`, message: repo.error }])),
            }
          },
        },
    googleConnected ? { label: '메일', read: async () => ({ text: buildMailDigest(await sources.fetchTodayMail(day)) }) } : null,
    googleConnected ? { label: '캘린더', read: async () => ({ text: buildCalendarDigest(await sources.fetchTodayCalendar(day)) }) } : null,
  ]
  return runs.filter((run): run is SourceRun => run !== null)
}

/// The report of the day from every source and the user's text; throws when the AI is not set up,
/// when there is nothing to write about, or when the AI call fails.
export async function composeDailyReport(userText: string, day: Date = new Date(), sources: DailyReportSources = LIVE_SOURCES): Promise<DailyReport> {
  if (!(await sources.isAiConfigured())) throw new Error('AI가 설정되지 않았습니다. 설정 > AI 설정에서 등록하세요.')
  const failures: ReportFailure[] = []
  let googleConnected = false
  try {
    googleConnected = (await sources.getGoogleConnection()).connected
    if (!googleConnected) failures.push({ source: '메일·캘린더', message: '구글 계정이 연결되어 있지 않습니다.' })
  } catch (error) {
    failures.push({ source: '메일·캘린더', message: errorMessage(error) })
  }
  const today = formatDateIso(day)
  const runs = reportSources(sources, day, today, googleConnected)
  const outcomes = await Promise.allSettled(runs.map((run) => run.read()))
  const sections: ReportSection[] = []
  outcomes.forEach((outcome, index) => {
    const { label } = runs[index]
    if (outcome.status === 'rejected') {
      failures.push({ source: label, message: errorMessage(outcome.reason) })
      return
    }
    failures.push(...(outcome.value.failures ?? []))
    if (outcome.value.text) sections.push({ label, text: outcome.value.text })
  })
  if (!userText.trim() && sections.length === 0) {
    if (failures.length > 0) {
      const listed = failures.map((failure) => `${failure.source}: ${failure.message}`).join(' / ')
      throw new Error(`데이터 조회에 모두 실패했고 직접 입력한 내용도 없습니다. (${listed})`)
    }
    throw new Error('작성할 내용이 없습니다. 내용을 입력하거나 데이터가 있는 날 다시 시도하세요.')
  }
  const prompt = buildComposeUserPrompt(today, userText, sections)
  const answer = await sources.chatCompletion(
    [
      { role: 'system', content: COMPOSE_SYSTEM },
      { role: 'user', content: prompt },
    ],
    { temperature: 0.3, maxTokens: composeMaxTokens(prompt.length), profile: 'utility' },
  )
  return { report: answer.trim(), failures }
}
