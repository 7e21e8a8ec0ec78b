import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { makeJwt, MAKER_HOST, startFakeMakerServer, type FakeMakerServer } from '@fakes/fakeCompany'
import type { SyncStatus } from '../../data/ports/syncStatus'
import { getAppSettings, updateAppSettings } from '../../data/settings/settingsStore'
import { installTestKit, type TestKit } from '../../data/testing/testKit'
import { installFakeHttp } from '../../host/testing/fakeHttp'
import { WAIT_LIMIT_MS } from '../../host/testing/waitLimit'
import { reportQorUser, shouldReportSync, startQorUserSyncReporting, SYNC_REPORT_INTERVAL_MS } from './qorUserReport'

const DAY = SYNC_REPORT_INTERVAL_MS
const NOW = 10 * DAY

describe('shouldReportSync', () => {
  it.each([
    ['no mark yet', '', true],
    ['a mark without "|"', 'kim', true],
    ['a mark of another user', `lee|${NOW}`, true],
    ['a mark whose time is no number', 'kim|soon', true],
    ['a mark in the future', `kim|${NOW + 1}`, true],
    ['a mark of an hour ago', `kim|${NOW - 3_600_000}`, false],
    ['a mark of exactly a day ago', `kim|${NOW - DAY}`, true],
    ['an id holding "|" itself', `a|b|${NOW}`, false],
  ])('%s', (_, mark, due) => expect(shouldReportSync(mark, mark.startsWith('a|b') ? 'a|b' : 'kim', NOW)).toBe(due))
})

describe('reports to the maker\'s server', () => {
  let kit: TestKit
  let maker: FakeMakerServer
  const valid = makeJwt({ exp: 4_000_000_000 })

  beforeEach(async () => {
    kit = installTestKit()
    kit.bridge.handle('plugin:app|version', () => '1.5.2')
    maker = await startFakeMakerServer({ bundle: {} })
    installFakeHttp(kit.bridge, { [`https://${MAKER_HOST}`]: maker.server.origin })
  })
  afterEach(async () => {
    kit.dispose()
    await maker.server.close()
  })

  it.each([
    ['no login id', { qor_auth_token: valid }],
    ['an expired token', { qor_login_id: 'kim', qor_auth_token: makeJwt({ exp: 1 }) }],
    ['a token that does not decode', { qor_login_id: 'kim', qor_auth_token: 'garbage' }],
  ])('sends nothing with %s', async (_, settings) => {
    await updateAppSettings(settings)
    await reportQorUser('login')
    expect(maker.server.requests).toHaveLength(0)
  })

  it('reports after a new sync only, at most once a day, writing the mark first', async () => {
    await updateAppSettings({ qor_login_id: 'kim', qor_company_id: 'lumora', qor_auth_token: valid })
    let push: (status: SyncStatus) => void = () => undefined
    const status = (lastSyncMs: number | null): SyncStatus =>
      ({ enabled: true, channel: 'sse', syncing: false, lastSyncMs, pendingCount: 0, error: null, clockSkewMs: 0 })
    const stop = startQorUserSyncReporting((listener) => {
      push = listener
      listener(status(5))
      return () => undefined
    })
    // The status at subscription is only the baseline, even right after a sync.
    push(status(5))
    push(status(null))

    push(status(6))
    await vi.waitFor(() => expect(maker.reports()).toHaveLength(1), WAIT_LIMIT_MS)
    expect(maker.reports()[0]).toMatchObject({ userId: 'kim', companyId: 'lumora', source: 'sync' })
    expect((await getAppSettings()).qor_user_report_mark).toMatch(/^kim\|\d+$/)

    push(status(7))
    await vi.waitFor(async () => expect((await getAppSettings()).qor_user_report_mark).toMatch(/^kim\|/), WAIT_LIMIT_MS)
    await reportQorUser('ai_activate')
    // Only the sync after the baseline and the activation report went out: not the baseline's, not
    // the second sync's within the day.
    expect(maker.reports().map((report) => report.source)).toEqual(['sync', 'ai_activate'])
    stop()
  })
})
