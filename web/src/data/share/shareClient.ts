/// The client of the maker's sharing endpoints: recipient search, the inbox and sent lists, share
/// bodies, sending a note with its attachment images and cancelling. Shares are stored on the server
/// without end-to-end encryption.
import { appFetch } from '../../host/appFetch'
import { toBase64 } from '../base64'
import { companySession } from '../ports/companySession'
import { getAppSettings, getServerBase } from '../settings/settingsStore'
import { vaultReadBytes } from '../vaultBridge'
import { collectShareAttachments } from './shareAttachments'
import { ServiceError } from '../serviceError'

const CONNECT_TIMEOUT = 10_000
const LOGIN_NEEDED = '루모라 로그인이 필요합니다.'
const LOGIN_EXPIRED = '루모라 로그인이 만료되었습니다. 다시 로그인해 주세요.'

/// No company login, or the server refused the token (401); the views show the login prompt.
export class ShareAuthError extends ServiceError {
  constructor(message: string = LOGIN_NEEDED) {
    super(message)
    this.name = 'ShareAuthError'
  }
}

/// Any other answer outside 2xx: the server's `error` text, else "HTTP " and the status.
export class ShareRequestError extends ServiceError {
  constructor(
    message: string,
    status: number,
  ) {
    super(message, status)
    this.name = 'ShareRequestError'
  }
}

export interface ShareFile {
  name: string
  [key: string]: unknown
}

/// A share as the server lists it.
export interface Share {
  shareId: string
  fromUserId: string
  toUserIds: string[]
  noteUid: string
  title: string
  createdAt: string
  updatedAt: string
  bodyChars: number
  files: ShareFile[]
}

export interface ShareBody {
  shareId: string
  body: string
  files: ShareFile[]
  toUserIds?: string[]
}

export interface ShareIdentity {
  userId: string
  bearer: string
}

export interface NoteToShare {
  noteUid: string
  title: string
  content: string
  toUserIds: string[]
}

export interface ShareResult {
  shareId: string
  toUserIds: string[]
  uploadedFiles: number
  skippedFiles: number
}

interface UploadedFile {
  name: string
  mime: string
  dataBase64: string
}

/// The sharing user (the company login id) and the login's bearer; `ShareAuthError` without either.
export async function getShareIdentity(): Promise<ShareIdentity> {
  const userId = ((await getAppSettings()).qor_login_id ?? '').trim()
  const bearer = userId ? await companySession.current.ensureBearer() : ''
  if (!userId || !bearer) throw new ShareAuthError()
  return { userId, bearer }
}

/// 1 to 64 characters after trimming, with no white space, "/", "\" or control character.
export function isValidShareUserId(text: string): boolean {
  const id = text.trim()
  return id.length >= 1 && id.length <= 64 && !/[\s/\\\u0000-\u001f]/.test(id)
}

function errorTextOf(answer: unknown): string | null {
  if (typeof answer !== 'object' || answer === null) return null
  const error = (answer as Record<string, unknown>).error
  return typeof error === 'string' && error ? error : null
}

async function request(path: string, bearer: string, method = 'GET', body?: unknown): Promise<unknown> {
  const base = await getServerBase()
  const headers: Record<string, string> = { Accept: 'application/json', Authorization: bearer, 'X-Qor-Token': bearer }
  if (body !== undefined) headers['Content-Type'] = 'application/json'
  let response: Response
  try {
    response = await appFetch(`${base}${path}`, {
      method,
      headers,
      body: body === undefined ? undefined : JSON.stringify(body),
      connectTimeout: CONNECT_TIMEOUT,
    })
  } catch (cause) {
    throw new Error(`서버에 연결하지 못했습니다: ${cause instanceof Error ? cause.message : String(cause)}`)
  }
  if (response.status === 401) {
    await response.body?.cancel()
    throw new ShareAuthError(LOGIN_EXPIRED)
  }
  const text = await response.text().catch(() => '')
  let answer: unknown = null
  if (text) {
    try {
      answer = JSON.parse(text)
    } catch {
      answer = null
    }
  }
  if (!response.ok) throw new ShareRequestError(errorTextOf(answer) ?? `HTTP ${response.status}`, response.status)
  return answer
}

const segment = encodeURIComponent

function listOf<T>(answer: unknown, key: string): T[] {
  const value = typeof answer === 'object' && answer !== null ? (answer as Record<string, unknown>)[key] : null
  return Array.isArray(value) ? (value as T[]) : []
}

/// The user ids the server finds for the text; an empty text asks nothing.
export async function searchShareUsers(text: string): Promise<string[]> {
  const query = text.trim()
  if (!query) return []
  const { bearer } = await getShareIdentity()
  return listOf<unknown>(await request(`/api/qor-users/search/${segment(query)}`, bearer), 'users').filter(
    (id): id is string => typeof id === 'string',
  )
}

/// The shares others sent to me.
export async function listInbox(): Promise<Share[]> {
  const { userId, bearer } = await getShareIdentity()
  return listOf<Share>(await request(`/api/shares/inbox/${segment(userId)}`, bearer), 'shares')
}

/// The shares I sent.
export async function listSent(): Promise<Share[]> {
  const { userId, bearer } = await getShareIdentity()
  return listOf<Share>(await request(`/api/shares/sent/${segment(userId)}`, bearer), 'shares')
}

/// The body of a share I sent or received.
export async function getShareBody(shareId: string): Promise<ShareBody> {
  const { userId, bearer } = await getShareIdentity()
  return (await request(`/api/shares/${segment(shareId)}/body/${segment(userId)}`, bearer)) as ShareBody
}

/// Uploads the note's content unchanged with each attachment image it names once; an image that
/// cannot be read is left out and counted as skipped. `onProgress` gets the Korean progress texts.
export async function shareNote(note: NoteToShare, onProgress: (text: string) => void = () => undefined): Promise<ShareResult> {
  const { userId, bearer } = await getShareIdentity()
  const attachments = collectShareAttachments(note.content)
  const files: UploadedFile[] = []
  let skippedFiles = 0
  for (const [index, attachment] of attachments.entries()) {
    onProgress(`이미지 ${index + 1}/${attachments.length} 읽는 중…`)
    const bytes = await vaultReadBytes(attachment.rel).catch(() => null)
    if (!bytes || bytes.length === 0) {
      skippedFiles++
      continue
    }
    files.push({ name: attachment.name, mime: attachment.mime, dataBase64: toBase64(bytes) })
  }
  onProgress(files.length > 0 ? `본문과 이미지 ${files.length}개 전송 중…` : '전송 중…')
  const answer = (await request('/api/shares', bearer, 'POST', {
    fromUserId: userId,
    toUserIds: note.toUserIds,
    noteUid: note.noteUid,
    title: note.title,
    body: note.content,
    files,
  })) as Partial<ShareResult> | null
  const recipients = Array.isArray(answer?.toUserIds) ? answer.toUserIds : note.toUserIds
  return { shareId: String(answer?.shareId ?? ''), toUserIds: recipients, uploadedFiles: files.length, skippedFiles }
}

/// Cancels the share for every recipient, or for the one given.
export async function cancelShare(shareId: string, recipient?: string): Promise<void> {
  const { userId, bearer } = await getShareIdentity()
  const one = recipient === undefined ? '' : `/to/${segment(recipient)}`
  await request(`/api/shares/${segment(shareId)}/from/${segment(userId)}${one}`, bearer, 'DELETE')
}

export interface SenderGroup {
  userId: string
  count: number
  latest: string
}

/// One group per sender of the inbox, the most recent sender first.
export function groupBySender(shares: Share[]): SenderGroup[] {
  const groups = new Map<string, SenderGroup>()
  for (const share of shares) {
    const group = groups.get(share.fromUserId)
    if (!group) groups.set(share.fromUserId, { userId: share.fromUserId, count: 1, latest: share.updatedAt })
    else {
      group.count++
      if (share.updatedAt > group.latest) group.latest = share.updatedAt
    }
  }
  return [...groups.values()].sort((a, b) => (a.latest < b.latest ? 1 : a.latest > b.latest ? -1 : 0))
}
