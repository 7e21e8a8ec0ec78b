import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { makeJwt } from '@fakes/fakeCompany'
import { startFakeShareServer, type FakeShareServer } from '@fakes/fakeShareServer'
import { installFakeHttp } from '../../host/testing/fakeHttp'
import { WAIT_LIMIT_MS } from '../../host/testing/waitLimit'
import { shareSync } from '../ports/shareSync'
import { updateAppSettings } from '../settings/settingsStore'
import { stubCompanySession, type CompanySessionStub } from '../testing/companySessionStub'
import { installTestKit, type TestKit } from '../testing/testKit'
import { ShareAuthError, shareNote } from './shareClient'
import { applyCancel, clearSentShares, getSentShares, getSharedNote, onShareStateChanged, recordShared, refreshSentShares } from './shareState'

const TOKEN = makeJwt({ sub: 'kim', exp: 4_000_000_000 })
const NOTE = 'aaaaaaaaaaaaaaaa'

function recipientsOf(uid: string) {
  return getSharedNote(uid)?.share.toUserIds
}

describe('the share state', () => {
  let kit: TestKit
  let server: FakeShareServer
  let session: CompanySessionStub

  beforeEach(async () => {
    kit = installTestKit()
    server = await startFakeShareServer()
    installFakeHttp(kit.bridge)
    session = stubCompanySession(TOKEN)
    await updateAppSettings({ server_url: server.server.origin, qor_login_id: 'kim' })
    clearSentShares()
  })
  afterEach(async () => {
    clearSentShares()
    session.remove()
    kit.dispose()
    await server.server.close()
  })

  it('does not bring old entries back when a load ends after a logout', async () => {
    await shareNote({ noteUid: NOTE, title: 'Plan', content: 'x', toUserIds: ['lee'] })
    let answer: () => void = () => undefined
    const held = new Promise<void>((resolve) => (answer = resolve))
    server.server.on('GET', /^\/api\/shares\/sent\//, async (_request, response) => {
      await held
      response.writeHead(200, { 'Content-Type': 'application/json' })
      response.end(JSON.stringify({ shares: [...server.shares.values()].map((share) => ({ ...share, bodyChars: 1 })) }))
    })
    const load = refreshSentShares()
    await server.server.nextRequest(`/api/shares/sent/kim`)
    clearSentShares()
    answer()
    await load
    expect(getSentShares()).toEqual([])
  })

  it('keeps the re-share status of each note across a reload and orders by the latest update', async () => {
    await shareNote({ noteUid: NOTE, title: 'Plan', content: 'x', toUserIds: ['lee'] })
    await shareNote({ noteUid: 'bbbbbbbbbbbbbbbb', title: 'Later', content: 'y', toUserIds: ['park'] })
    await refreshSentShares()
    expect(getSentShares().map((entry) => entry.share.title)).toEqual(['Later', 'Plan'])
    server.faults.push({ status: 500, prefix: '/api/shares', error: '고장' })
    shareSync.current.noteContentChanged(NOTE, 'Plan', 'edited')
    shareSync.current.flushShareSync(NOTE)
    await waitFor(() => getSharedNote(NOTE)?.status === 'error', 'the failed re-share to show')
    await refreshSentShares()
    expect(getSharedNote(NOTE)).toMatchObject({ status: 'error', error: '고장' })
  })

  it('clears itself on a login error while loading', async () => {
    recordShared(NOTE, 'Plan', 'x', { shareId: 's9', toUserIds: ['lee'], uploadedFiles: 0, skippedFiles: 0 })
    server.faults.push({ status: 401 })
    await expect(refreshSentShares()).rejects.toBeInstanceOf(ShareAuthError)
    expect(getSentShares()).toEqual([])
  })

  it('cancelling one of three recipients keeps two; cancelling the last removes the note and its re-share', async () => {
    const result = await shareNote({ noteUid: NOTE, title: 'Plan', content: 'v1', toUserIds: ['lee', 'park', 'choi'] })
    recordShared(NOTE, 'Plan', 'v1', result)
    const seen: number[] = []
    const stop = onShareStateChanged(() => seen.push(getSentShares().length))
    expect(applyCancel(result.shareId, 'park')).toEqual(['lee', 'choi'])
    expect(recipientsOf(NOTE)).toEqual(['lee', 'choi'])
    expect(applyCancel(result.shareId, 'lee')).toEqual(['choi'])
    shareSync.current.noteContentChanged(NOTE, 'Plan', 'v2')
    expect(applyCancel(result.shareId, 'choi')).toEqual([])
    stop()
    expect(getSharedNote(NOTE)).toBeUndefined()
    expect(seen).toEqual([1, 1, 0])
    shareSync.current.flushShareSync(NOTE)
    await new Promise((resolve) => setTimeout(resolve, 0))
    expect(server.uploads).toHaveLength(1)
  })

  it('does not upload again what the dialog just sent, and re-shares an edit to the same recipients', async () => {
    const result = await shareNote({ noteUid: NOTE, title: 'Plan', content: 'v1', toUserIds: ['lee'] })
    recordShared(NOTE, ' Plan ', 'v1', result)
    await refreshSentShares()
    shareSync.current.noteContentChanged(NOTE, 'Plan', 'v1')
    shareSync.current.flushShareSync(NOTE)
    shareSync.current.noteContentChanged(NOTE, 'Plan', 'v2')
    shareSync.current.flushShareSync(NOTE)
    await waitFor(() => server.uploads.length === 2 && getSharedNote(NOTE)?.status === 'idle', 'the re-share of the edit')
    expect(server.uploads.map((upload) => [upload.body, upload.toUserIds])).toEqual([
      ['v1', ['lee']],
      ['v2', ['lee']],
    ])
  })
})

async function waitFor(check: () => boolean, what: string) {
  const until = Date.now() + WAIT_LIMIT_MS
  while (!check()) {
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`)
    await new Promise((resolve) => setTimeout(resolve, 10))
  }
}
