/// One company server's board report as the page reads it, and the counts and badges of its posts.

export interface BoardSummary {
  newCnt: number
  completedCnt: number
  replyCnt: number
}

export interface BoardReply {
  type: string
  child: number
  title: string
  writeNm: string
  isMine: boolean
  isToday: boolean
  content: string
  regDate: string
}

export interface BoardPost {
  boardSeq: number
  title: string
  content: string
  writeNm: string
  isMyPost: boolean
  qorStatusNm: string
  processNm: string
  regDate: string
  endDate: string
  elapsedTime: string
  newToday: boolean
  completedToday: boolean
  replies: BoardReply[]
}

export interface BoardClient {
  clientCd: string
  clientNm: string
  boards: BoardPost[]
}

export interface BoardReport {
  reportDate: string
  summary: BoardSummary
  clients: BoardClient[]
}

export interface AliasReport {
  alias: string
  report: BoardReport
}

export type BadgeId = 'new' | 'completed' | 'reply'

export const BADGE_LABELS: Readonly<Record<BadgeId, string>> = { new: '신규', completed: '완료', reply: '응대' }
export const EMPTY_SUMMARY: BoardSummary = { newCnt: 0, completedCnt: 0, replyCnt: 0 }

type Fields = Record<string, unknown>

const isObject = (value: unknown): value is Fields => typeof value === 'object' && value !== null && !Array.isArray(value)

function text(value: unknown): string {
  if (value === undefined || value === null) return ''
  return typeof value === 'string' ? value : String(value)
}

function num(value: unknown): number {
  if (typeof value === 'number') return Number.isFinite(value) ? value : 0
  const converted = Number(value)
  return Number.isFinite(converted) ? converted : 0
}

const flag = (value: unknown): boolean => value === true

function objects(value: unknown): Fields[] {
  return Array.isArray(value) ? value.filter(isObject) : []
}

function readSummary(value: unknown): BoardSummary {
  if (!isObject(value)) return { ...EMPTY_SUMMARY }
  return { newCnt: num(value.newCnt), completedCnt: num(value.completedCnt), replyCnt: num(value.replyCnt) }
}

function readReply(reply: Fields): BoardReply {
  return {
    type: text(reply.type),
    child: num(reply.child),
    title: text(reply.title),
    writeNm: text(reply.writeNm),
    isMine: flag(reply.isMine),
    isToday: flag(reply.isToday),
    content: text(reply.content),
    regDate: text(reply.regDate),
  }
}

function readPost(post: Fields): BoardPost {
  return {
    boardSeq: num(post.boardSeq),
    title: text(post.title),
    content: text(post.content),
    writeNm: text(post.writeNm),
    isMyPost: flag(post.isMyPost),
    qorStatusNm: text(post.qorStatusNm),
    processNm: text(post.processNm),
    regDate: text(post.regDate),
    endDate: text(post.endDate),
    elapsedTime: text(post.elapsedTime),
    newToday: flag(post.newToday),
    completedToday: flag(post.completedToday),
    replies: objects(post.replies).map(readReply),
  }
}

/// The report of one server's answer; an answer wrapped in `resultData` reads like a bare one.
export function normalizeBoardReport(answer: unknown): BoardReport {
  if (!isObject(answer)) return { reportDate: '', summary: { ...EMPTY_SUMMARY }, clients: [] }
  const source = !('clients' in answer) && isObject(answer.resultData) ? answer.resultData : answer
  return {
    reportDate: text(source.reportDate),
    summary: readSummary(source.summary),
    clients: objects(source.clients).map((client) => ({
      clientCd: text(client.clientCd),
      clientNm: text(client.clientNm),
      boards: objects(client.boards).map(readPost),
    })),
  }
}

export function sumSummaries(reports: readonly AliasReport[]): BoardSummary {
  return reports.reduce(
    (sum, { report }) => ({
      newCnt: sum.newCnt + report.summary.newCnt,
      completedCnt: sum.completedCnt + report.summary.completedCnt,
      replyCnt: sum.replyCnt + report.summary.replyCnt,
    }),
    { ...EMPTY_SUMMARY },
  )
}

export function countPosts(reports: readonly AliasReport[]): number {
  return reports.reduce((sum, { report }) => sum + report.clients.reduce((n, client) => n + client.boards.length, 0), 0)
}

export function todayReplies(post: BoardPost): BoardReply[] {
  return post.replies.filter((reply) => reply.isToday)
}

/// "new" and "completed" as flagged; "reply" only when neither applies and a reply is of today.
export function postBadges(post: BoardPost): BadgeId[] {
  const badges: BadgeId[] = []
  if (post.newToday) badges.push('new')
  if (post.completedToday) badges.push('completed')
  if (badges.length === 0 && todayReplies(post).length > 0) badges.push('reply')
  return badges
}

/// "신규 {n} · 완료 {n} · 응대 {n}".
export function summaryLabel(summary: BoardSummary): string {
  return `신규 ${summary.newCnt} · 완료 ${summary.completedCnt} · 응대 ${summary.replyCnt}`
}
