import fs from 'node:fs'
import path from 'node:path'
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { makeJwt } from '@fakes/fakeCompany'
import { startFakeShareServer, type FakeShareServer } from '@fakes/fakeShareServer'
import { installFakeHttp } from '../../host/testing/fakeHttp'
import { updateAppSettings } from '../settings/settingsStore'
import { stubCompanySession, type CompanySessionStub } from '../testing/companySessionStub'
import { installTestKit, type TestKit } from '../testing/testKit'
import {
  cancelShare,
  getShareBody,
  groupBySender,
  listInbox,
  searchShareUsers,
  shareNote,
  ShareAuthError,
  ShareRequestError,
  type Share,
} from './shareClient'

const TOKENS: Record<string, string> = { kim: makeJwt({ sub: 'kim', exp: 4_000_000_000 }), lee: makeJwt({ sub: 'lee', exp: 4_000_000_000 }) }
const IMAGE_A = '0123456789abcdef'
const IMAGE_B = 'fedcba9876543210'

describe('the sharing client', () => {
  let kit: TestKit
  let server: FakeShareServer
  let session: CompanySessionStub

  async function signIn(user: string) {
    await updateAppSettings({ qor_login_id: user })
    session.token = TOKENS[user]
  }

  function putAttachment(name: string, bytes: number[]) {
    const file = path.join(kit.vault.root, 'attachments', '2026-03', name)
    fs.mkdirSync(path.dirname(file), { recursive: true })
    fs.writeFileSync(file, Buffer.from(bytes))
  }

  beforeEach(async () => {
    kit = installTestKit()
    server = await startFakeShareServer()
    installFakeHttp(kit.bridge)
    session = stubCompanySession(TOKENS.kim)
    await updateAppSettings({ server_url: server.server.origin })
    await signIn('kim')
  })
  afterEach(async () => {
    session.remove()
    kit.dispose()
    await server.server.close()
  })

  it('uploads an attachment used twice once, skips a missing one and sends the body unchanged', async () => {
    putAttachment(`${IMAGE_A}.png`, [1, 2, 3])
    const content = [
      `![first](/attachments/2026-03/${IMAGE_A}.png)`,
      `![again](/attachments/2026-03/${IMAGE_A.toUpperCase()}.PNG)`,
      `![gone](/attachments/2026-03/${IMAGE_B}.jpg)`,
      '![web](https://example.com/x.png)',
    ].join('\n')
    const progress: string[] = []
    const result = await shareNote({ noteUid: 'aaaaaaaaaaaaaaaa', title: 'Plan', content, toUserIds: ['lee'] }, (text) => progress.push(text))

    expect(result).toEqual({ shareId: 's1', toUserIds: ['lee'], uploadedFiles: 1, skippedFiles: 1 })
    expect(progress).toEqual(['이미지 1/2 읽는 중…', '이미지 2/2 읽는 중…', '본문과 이미지 1개 전송 중…'])
    const [upload] = server.uploads
    expect(upload.body).toBe(content)
    expect(upload.files.map((file) => [file.name, file.mime, [...file.bytes]])).toEqual([[`${IMAGE_A}.png`, 'image/png', [1, 2, 3]]])
  })

  it('reads no file outside the vault however the note names it', async () => {
    fs.writeFileSync(path.join(kit.vault.root, '..', `${IMAGE_A}.png`), 'secret')
    const content = [`![x](/attachments/../../${IMAGE_A}.png)`, `![y](/attachments/%2e%2e/%2e%2e/${IMAGE_A}.png)`].join('\n')
    const result = await shareNote({ noteUid: 'aaaaaaaaaaaaaaaa', title: 'x', content, toUserIds: ['lee'] })
    expect(result.uploadedFiles).toBe(0)
    expect(server.uploads[0].files).toEqual([])
    expect(kit.bridge.calls.filter((call) => call.cmd === 'vault_read_bytes')).toEqual([])
  })

  it('lets the recipient read the body and cancels one recipient, then all', async () => {
    server.users.push('lee', 'park')
    const { shareId } = await shareNote({ noteUid: 'aaaaaaaaaaaaaaaa', title: 'Plan', content: 'hello', toUserIds: ['lee', 'park'] })
    await signIn('lee')
    expect((await listInbox()).map((share) => [share.shareId, share.fromUserId])).toEqual([[shareId, 'kim']])
    expect((await getShareBody(shareId)).body).toBe('hello')
    await signIn('kim')
    await cancelShare(shareId, 'lee')
    expect(server.shares.get(shareId)?.toUserIds).toEqual(['park'])
    await cancelShare(shareId)
    expect(server.shares.has(shareId)).toBe(false)
    expect(server.requests().filter((request) => request.method === 'DELETE').map((request) => request.path)).toEqual([
      `/api/shares/${shareId}/from/kim/to/lee`,
      `/api/shares/${shareId}/from/kim`,
    ])
  })

  it('searches with the trimmed text, percent-encoded, and asks nothing for blank text', async () => {
    server.users.push('lee', 'lee park')
    expect(await searchShareUsers('  ')).toEqual([])
    expect(server.requests()).toEqual([])
    expect(await searchShareUsers(' lee p ')).toEqual(['lee park'])
    expect(server.requests().map((request) => request.path)).toEqual(['/api/qor-users/search/lee%20p'])
  })

  it.each([
    ['a 401 answer', { status: 401 as const }, ShareAuthError, '루모라 로그인이 만료되었습니다. 다시 로그인해 주세요.'],
    ['a 500 answer with an error text', { status: 500 as const, error: '저장 공간이 부족합니다' }, ShareRequestError, '저장 공간이 부족합니다'],
    ['a 429 answer', { status: 429 as const, error: 'too many' }, ShareRequestError, 'too many'],
  ])('maps %s', async (_, fault, kind, message) => {
    server.faults.push(fault)
    const failure = await listInbox().catch((error: unknown) => error)
    expect(failure).toBeInstanceOf(kind)
    expect((failure as Error).message).toBe(message)
    if (failure instanceof ShareRequestError) expect(failure.status).toBe(fault.status)
  })

  it('gives "HTTP <status>" for an answer without JSON and a connection error for a closed port', async () => {
    server.server.on('GET', /^\/api\/shares\/inbox\//, (_request, response) => {
      response.writeHead(502, { 'Content-Type': 'text/html' })
      response.end('<html>bad gateway</html>')
    })
    await expect(listInbox()).rejects.toThrow(new ShareRequestError('HTTP 502', 502))
    await server.server.close()
    await expect(listInbox()).rejects.toThrow(/^서버에 연결하지 못했습니다: /)
  })

  it.each([
    ['no login id', '', TOKENS.kim],
    ['no usable token', 'kim', ''],
  ])('refuses with the login prompt and no request when there is %s', async (_, loginId, token) => {
    await updateAppSettings({ qor_login_id: loginId })
    session.token = token
    await expect(listInbox()).rejects.toThrow(new ShareAuthError('루모라 로그인이 필요합니다.'))
    expect(server.requests()).toEqual([])
  })
})

describe('groupBySender', () => {
  const share = (fromUserId: string, updatedAt: string) => ({ fromUserId, updatedAt }) as Share
  it('counts shares per sender and orders by the latest share', () => {
    const groups = groupBySender([
      share('kim', '2026-03-01T00:00:00Z'),
      share('lee', '2026-03-02T00:00:00Z'),
      share('kim', '2026-03-03T00:00:00Z'),
    ])
    expect(groups).toEqual([
      { userId: 'kim', count: 2, latest: '2026-03-03T00:00:00Z' },
      { userId: 'lee', count: 1, latest: '2026-03-02T00:00:00Z' },
    ])
  })
})
