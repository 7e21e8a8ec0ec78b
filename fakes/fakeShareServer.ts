// A fake of the maker's note-sharing endpoints, in plain HTTP on 127.0.0.1 (the server address is a
// setting). It keeps shares in memory, records every body and file it received, checks that the
// company token (a JWT whose `sub` is the user id) names the user in the path, and can be told to
// fail with 401, 429 or 500.
import type { ServerResponse } from 'node:http'
import { startFakeServer, type FakeServer, type LoggedRequest } from './fakeServer'

export interface StoredShareFile {
  name: string
  mime: string
  bytes: Buffer
}

export interface StoredShare {
  shareId: string
  fromUserId: string
  toUserIds: string[]
  noteUid: string
  title: string
  body: string
  files: StoredShareFile[]
  createdAt: string
  updatedAt: string
}

/// A scripted failure for the next requests whose path starts with `prefix` (every path when empty).
export interface ShareFault {
  status: 401 | 429 | 500
  prefix?: string
  error?: string
  /// How many requests fail; 1 when not given.
  times?: number
}

export interface FakeShareServer {
  server: FakeServer
  /// The known users; `searchShareUsers` finds these.
  users: string[]
  shares: Map<string, StoredShare>
  /// Every upload in order, as the client sent it.
  uploads: { fromUserId: string; toUserIds: string[]; noteUid: string; title: string; body: string; files: { name: string; mime: string; bytes: Buffer }[] }[]
  faults: ShareFault[]
  requests: () => LoggedRequest[]
}

function json(response: ServerResponse, status: number, body: unknown): void {
  response.writeHead(status, { 'Content-Type': 'application/json' })
  response.end(JSON.stringify(body))
}

function listing(share: StoredShare) {
  return {
    shareId: share.shareId,
    fromUserId: share.fromUserId,
    toUserIds: share.toUserIds,
    noteUid: share.noteUid,
    title: share.title,
    createdAt: share.createdAt,
    updatedAt: share.updatedAt,
    bodyChars: share.body.length,
    files: share.files.map((file) => ({ name: file.name, mime: file.mime, size: file.bytes.length })),
  }
}

/// The `sub` of the JWT in a "Bearer" header, or null.
function userOfBearer(header: string | string[] | undefined): string | null {
  const match = /^Bearer ([^.]+)\.([^.]+)\.[^.]*$/.exec(String(header ?? ''))
  if (!match) return null
  try {
    const sub = (JSON.parse(Buffer.from(match[2], 'base64url').toString('utf8')) as { sub?: unknown }).sub
    return typeof sub === 'string' ? sub : null
  } catch {
    return null
  }
}

export async function startFakeShareServer(): Promise<FakeShareServer> {
  const server = await startFakeServer()
  let next = 1
  let clock = Date.parse('2026-03-02T01:00:00Z')
  const stamp = () => new Date((clock += 1000)).toISOString()
  const fake: FakeShareServer = {
    server,
    users: [],
    shares: new Map(),
    uploads: [],
    faults: [],
    requests: () => server.requests.filter((request) => request.path.startsWith('/api/')),
  }

  // Answers a scripted fault or a wrong token; true when it answered.
  const refused = (request: LoggedRequest, response: ServerResponse, userId: string | null): boolean => {
    const fault = fake.faults.find((candidate) => request.path.startsWith(candidate.prefix ?? ''))
    if (fault) {
      fault.times = (fault.times ?? 1) - 1
      if (fault.times <= 0) fake.faults.splice(fake.faults.indexOf(fault), 1)
      json(response, fault.status, { error: fault.error ?? `fault ${fault.status}` })
      return true
    }
    const user = userOfBearer(request.headers.authorization)
    const authorised = user !== null && request.headers['x-qor-token'] === request.headers.authorization && (userId === null || user === userId)
    if (!authorised) {
      json(response, 401, { error: 'unauthorized' })
      return true
    }
    return false
  }
  const segments = (request: LoggedRequest) => request.path.split('?')[0].split('/').map((part) => decodeURIComponent(part))

  server.on('GET', /^\/api\/qor-users\/search\//, (request, response) => {
    if (refused(request, response, null)) return
    const query = segments(request)[4].toLowerCase()
    json(response, 200, { users: fake.users.filter((user) => user.toLowerCase().includes(query)) })
  })
  server.on('GET', /^\/api\/shares\/(inbox|sent)\//, (request, response) => {
    const [, , , box, userId] = segments(request)
    if (refused(request, response, userId)) return
    const mine = [...fake.shares.values()].filter((share) => (box === 'sent' ? share.fromUserId === userId : share.toUserIds.includes(userId)))
    json(response, 200, { shares: mine.map(listing) })
  })
  server.on('GET', /^\/api\/shares\/[^/]+\/body\//, (request, response) => {
    const [, , , shareId, , userId] = segments(request)
    if (refused(request, response, userId)) return
    const share = fake.shares.get(shareId)
    if (!share || (share.fromUserId !== userId && !share.toUserIds.includes(userId))) return json(response, 404, { error: '공유를 찾을 수 없습니다' })
    json(response, 200, { ...listing(share), body: share.body })
  })
  // Files are addressed by share id alone, as an image element cannot send a token.
  server.on('GET', /^\/api\/shares\/[^/]+\/files\//, (request, response) => {
    const [, , , shareId, , name] = segments(request)
    const file = fake.shares.get(shareId)?.files.find((candidate) => candidate.name === name)
    if (!file) return json(response, 404, { error: 'no file' })
    response.writeHead(200, { 'Content-Type': file.mime })
    response.end(file.bytes)
  })
  server.on('POST', '/api/shares', (request, response) => {
    const sent = JSON.parse(request.body.toString('utf8')) as {
      fromUserId: string
      toUserIds: string[]
      noteUid: string
      title: string
      body: string
      files: { name: string; mime: string; dataBase64: string }[]
    }
    if (refused(request, response, sent.fromUserId)) return
    const files = sent.files.map((file) => ({ name: file.name, mime: file.mime, bytes: Buffer.from(file.dataBase64, 'base64') }))
    fake.uploads.push({ ...sent, files })
    // One share per sender and note: sending it again updates it and adds the recipients.
    const existing = [...fake.shares.values()].find((share) => share.fromUserId === sent.fromUserId && share.noteUid === sent.noteUid)
    const now = stamp()
    const share: StoredShare = existing
      ? { ...existing, title: sent.title, body: sent.body, files, updatedAt: now, toUserIds: [...new Set([...existing.toUserIds, ...sent.toUserIds])] }
      : { shareId: `s${next++}`, fromUserId: sent.fromUserId, toUserIds: sent.toUserIds, noteUid: sent.noteUid, title: sent.title, body: sent.body, files, createdAt: now, updatedAt: now }
    fake.shares.set(share.shareId, share)
    json(response, 200, { shareId: share.shareId, toUserIds: share.toUserIds })
  })
  server.on('DELETE', /^\/api\/shares\/[^/]+\/from\//, (request, response) => {
    const [, , , shareId, , userId, , recipient] = segments(request)
    if (refused(request, response, userId)) return
    const share = fake.shares.get(shareId)
    if (!share || share.fromUserId !== userId) return json(response, 404, { error: '공유를 찾을 수 없습니다' })
    share.toUserIds = recipient === undefined ? [] : share.toUserIds.filter((id) => id !== recipient)
    if (share.toUserIds.length === 0) fake.shares.delete(shareId)
    json(response, 200, { ok: true })
  })
  return fake
}
