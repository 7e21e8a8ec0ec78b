/// One company server's board report as the page reads it, and the counts and badges of its posts.
import { fieldNumber, fieldText, isJsonObject } from '../../data/jsonFields'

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

const flag = (value: unknown): boolean => value === true

function objects(value: unknown): Fields[] {
  return Array.isArray(value) ? value.filter(isJsonObject) : []
}

function readSummary(value: unknown): BoardSummary {
  if (!isJsonObject(value)) return { ...EMPTY_SUMMARY }
  return { newCnt: fieldNumber(value.newCnt), completedCnt: fieldNumber(value.completedCnt), replyCnt: fieldNumber(value.replyCnt) }
}

function readReply(reply: Fields): BoardReply {
  return {
    type: fieldText(reply.type),
    child: fieldNumber(reply.child),
    title: fieldText(reply.title),
    writeNm: fieldText(reply.writeNm),
    isMine: flag(reply.isMine),
    isToday: flag(reply.isToday),
    content: fieldText(reply.content),
    regDate: fieldText(reply.regDate),
  }
}

function readPost(post: Fields): BoardPost {
  return {
    boardSeq: fieldNumber(post.boardSeq),
    title: fieldText(post.title),
    content: fieldText(post.content),
    writeNm: fieldText(post.writeNm),
    isMyPost: flag(post.isMyPost),
    qorStatusNm: fieldText(post.qorStatusNm),
    processNm: fieldText(post.processNm),
    regDate: fieldText(post.regDate),
    endDate: fieldText(post.endDate),
    elapsedTime: fieldText(post.elapsedTime),
    newToday: flag(post.newToday),
    completedToday: flag(post.completedToday),
    replies: objects(post.replies).map(readReply),
  }
}

/// The report of one server's answer; an answer wrapped in `resultData` reads like a bare one.
export function normalizeBoardReport(answer: unknown): BoardReport {
  if (!isJsonObject(answer)) return { reportDate: '', summary: { ...EMPTY_SUMMARY }, clients: [] }
  const source = !('clients' in answer) && isJsonObject(answer.resultData) ? answer.resultData : answer
  return {
    reportDate: fieldText(source.reportDate),
    summary: readSummary(source.summary),
    clients: objects(source.clients).map((client) => ({
      clientCd: fieldText(client.clientCd),
      clientNm: fieldText(client.clientNm),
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
