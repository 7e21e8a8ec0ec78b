/// Each source of the daily report as a short text for the AI, within fixed limits so that a busy
/// day still fits the prompt.
import type { QorHistoryEntry } from '../company/qorHistory'
import { summarizeByMenu } from '../company/qorHistorySummary'
import { BADGE_LABELS, postBadges, sumSummaries, todayReplies, type AliasReport } from '../company/qorsBoardReport'
import { looksLikeHtml, type BoardRequest } from '../company/reqBoard'
import type { GmailSummary } from '../google/gmailApi'
import { eventTimeLabel, mailPersonLabel, timeLabel, type TodayCalendar, type TodayMail, type TodayTaskEntry } from '../google/todaySources'
import type { GitReport } from './gitReport'

/// Lengths count UTF-16 code units.
export const DIGEST_LIMITS = {
  menus: 40,
  mailEach: 30,
  snippet: 80,
  subject: 60,
  events: 30,
  tasks: 30,
  requests: 15,
  reqContent: 200,
  boardPosts: 15,
  boardContent: 120,
  boardTodayReplies: 3,
  boardReplyContent: 80,
  commitsPerRepo: 30,
  commitSubject: 80,
  totalChars: 16_000,
} as const

/// The board tab's own badge names.
export const BOARD_BADGE_LABELS = BADGE_LABELS

const NO_TITLE = '(제목 없음)'

/// The trimmed text, or its first `limit` characters and "…".
export function clampText(text: string, limit: number): string {
  const trimmed = text.trim()
  return trimmed.length <= limit ? trimmed : `${trimmed.slice(0, limit)}…`
}

const ENTITIES: readonly [RegExp, string][] = [
  [/&nbsp;/gi, ' '],
  [/&amp;/gi, '&'],
  [/&lt;/gi, '<'],
  [/&gt;/gi, '>'],
  [/&quot;/gi, '"'],
  [/&#39;/gi, "'"],
]

/// Board and request bodies as plain lines: block ends become line breaks, other tags go.
export function stripHtmlToText(text: string): string {
  if (!looksLikeHtml(text)) return text.trim()
  let plain = text.replace(/<(?:br|\/p|\/div|\/li|\/tr)[^>]*>/gi, '\n').replace(/<[^>]*>/g, '')
  for (const [entity, character] of ENTITIES) plain = plain.replace(entity, character)
  return plain
    .replace(/[ \t]+/g, ' ')
    .replace(/\s*\n\s*/g, '\n')
    .trim()
}

/// The first `limit` items, and the line naming how many were left out.
function capped<T>(items: readonly T[], limit: number, line: (item: T) => string, omitted: (n: number) => string): string[] {
  const lines = items.slice(0, limit).map(line)
  if (items.length > limit) lines.push(omitted(items.length - limit))
  return lines
}

const moreItems = (n: number) => `(외 ${n}건 생략)`
const joined = (lines: readonly string[]) => lines.join('\n')

export function buildQorsDigest(entries: readonly QorHistoryEntry[]): string {
  if (entries.length === 0) return ''
  return joined(
    capped(
      summarizeByMenu(entries),
      DIGEST_LIMITS.menus,
      (group) => `- ${group.label}: ${group.count}건 (${group.first.slice(0, 5)} ~ ${group.last.slice(0, 5)})`,
      (n) => `(외 메뉴 ${n}종 생략)`,
    ),
  )
}

function mailLine(mail: GmailSummary, person: string): string {
  const parts = [`${timeLabel(mail.date)} ${person}`, clampText(mail.subject, DIGEST_LIMITS.subject) || NO_TITLE]
  const snippet = clampText(mail.snippet, DIGEST_LIMITS.snippet)
  if (snippet) parts.push(snippet)
  return `- ${parts.join(' | ')}`
}

export function buildMailDigest(mail: TodayMail): string {
  const lines: string[] = []
  if (mail.received.length > 0) {
    lines.push(`받은 메일 ${mail.received.length}건:`)
    lines.push(...mail.received.slice(0, DIGEST_LIMITS.mailEach).map((one) => mailLine(one, mailPersonLabel(one.from))))
  }
  if (mail.sent.length > 0) {
    lines.push(`보낸 메일 ${mail.sent.length}건:`)
    lines.push(...mail.sent.slice(0, DIGEST_LIMITS.mailEach).map((one) => mailLine(one, `→ ${mailPersonLabel(one.to)}`)))
  }
  if (lines.length === 0) return ''
  if (mail.truncated) lines.push('(건수가 많아 일부만 표시)')
  return joined(lines)
}

export function buildCalendarDigest(calendar: TodayCalendar): string {
  const events = calendar.groups.flatMap((group) => group.events)
  return joined(
    events
      .slice(0, DIGEST_LIMITS.events)
      .map((event) => `- ${eventTimeLabel(event)} ${event.title || NO_TITLE}${event.location ? ` (${event.location})` : ''}`),
  )
}

export function buildTasksDigest(tasks: readonly TodayTaskEntry[]): string {
  return joined(tasks.slice(0, DIGEST_LIMITS.tasks).map((task) => `- (완료) ${task.title} [${task.source} · ${task.listTitle}]`))
}

export function buildReqBoardDigest(requests: readonly BoardRequest[], today: string): string {
  return joined(
    requests.slice(0, DIGEST_LIMITS.requests).map((request) => {
      const registered = request.reqdate.slice(0, 10) === today ? timeLabel(request.reqdate) : request.reqdate.slice(0, 10)
      const parts = [`${registered} 등록`, request.title || NO_TITLE]
      const body = clampText(stripHtmlToText(request.content), DIGEST_LIMITS.reqContent)
      if (body) parts.push(`내용: ${body}`)
      if (request.replyList.length > 0) parts.push(`댓글 ${request.replyList.length}개`)
      return `- ${parts.join(' | ')}`
    }),
  )
}

export function buildQorsBoardDigest(reports: readonly AliasReport[]): string {
  const posts = reports.flatMap(({ alias, report }) => report.clients.flatMap((client) => client.boards.map((post) => ({ alias, client, post }))))
  if (posts.length === 0) return ''
  const summary = sumSummaries(reports)
  const lines = [`요약: 신규 ${summary.newCnt}건 · 완료 ${summary.completedCnt}건 · 댓글 응대 ${summary.replyCnt}건`]
  for (const { alias, client, post } of posts.slice(0, DIGEST_LIMITS.boardPosts)) {
    const parts = [`[${alias}/${client.clientNm}] ${post.title || NO_TITLE}`, `${post.qorStatusNm}·${post.processNm}`]
    const badges = postBadges(post).map((badge) => BOARD_BADGE_LABELS[badge])
    if (badges.length > 0) parts.push(badges.join(','))
    parts.push(`작성 ${post.writeNm}${post.isMyPost ? '(내 글)' : ''}`)
    const body = clampText(stripHtmlToText(post.content), DIGEST_LIMITS.boardContent)
    if (body) parts.push(`내용: ${body}`)
    if (post.completedToday && post.elapsedTime) parts.push(`소요 ${post.elapsedTime}`)
    lines.push(`- ${parts.join(' | ')}`)
    for (const reply of todayReplies(post).slice(0, DIGEST_LIMITS.boardTodayReplies)) {
      const body = clampText(stripHtmlToText(reply.content), DIGEST_LIMITS.boardReplyContent)
      lines.push(`  · ${reply.writeNm}${reply.isMine ? '(나)' : ''} ${timeLabel(reply.regDate)}: ${body}`)
    }
  }
  if (posts.length > DIGEST_LIMITS.boardPosts) lines.push(moreItems(posts.length - DIGEST_LIMITS.boardPosts))
  return joined(lines)
}

export function buildGitDigest(git: GitReport): string {
  if (git.needsSetup) return ''
  const lines = git.repos
    .filter((repo) => repo.error === null && repo.commits.length > 0)
    .flatMap((repo) => [
      `${repo.label} 커밋 ${repo.commits.length}건:`,
      ...capped(
        repo.commits,
        DIGEST_LIMITS.commitsPerRepo,
        (commit) => `- ${timeLabel(commit.authorDate)} ${clampText(commit.subject, DIGEST_LIMITS.commitSubject) || '(메시지 없음)'}`,
        moreItems,
      ),
    ])
  return joined(lines)
}
