import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { makeJwt } from '@fakes/fakeCompany'
import { startFakeHistory, type FakeHistory, type HistoryRecord } from '@fakes/fakeCompanyReport'
import { getDb } from '../../data/db'
import { updateAppSettings } from '../../data/settings/settingsStore'
import { useTestKit } from '../../data/testing/testKit'
import { installFakeHttp } from '../../host/testing/fakeHttp'
import { fetchQorHistoryRange, QorHistoryError, toQorStamp } from './qorHistory'
import { getTodayQorHistory } from './qorHistoryCache'

describe('toQorStamp', () => {
  it.each([
    ['2026-03-14', '09:05:07', '260314090507'],
    ['2026-12-31', '23:59:59', '261231235959'],
    ['2000-01-01', '00:00:00', '000101000000'],
  ])('%s %s gives %s', (date, time, stamp) => expect(toQorStamp(date, time)).toBe(stamp))
})

const DAY = '2026-03-14'
const NOW = new Date(2026, 2, 14, 18, 30, 0)

const record = (time: string, extra: Partial<HistoryRecord> = {}): HistoryRecord => ({
  Date: DAY,
  Time: time,
  Menu: '업무일지',
  CMD: '/work/daily',
  Model: 'DailyModel',
  Class: 'DailyController',
  ComCd: 'C1',
  ClientCd: 'K1',
  ...extra,
})

const rowCount = async (table: string) => Number((await (await getDb()).select<{ n: number }>(`SELECT COUNT(*) AS n FROM ${table}`))[0].n)
const shown = (entries: { time: string; menu: string | null; cmd: string }[]) => entries.map((entry) => `${entry.time} ${entry.menu ?? '-'} ${entry.cmd}`)

describe('activity history against the service', () => {
  const kit = useTestKit()
  let history: FakeHistory

  beforeEach(async () => {
    history = await startFakeHistory()
    installFakeHttp(kit.bridge, history.redirects)
    await updateAppSettings({ qor_auth_token: makeJwt({ sub: 'kim', exp: 4_000_000_000 }) })
  })
  afterEach(() => history.server.close())

  it('splits spans refused as too many and reads a crowded day in at most 127 requests', async () => {
    // 600 entries, one every 100 seconds from 00:00:00: no span of more than 20 passes at once.
    history.records = Array.from({ length: 600 }, (_, i) => {
      const s = i * 100
      const pad = (n: number) => String(n).padStart(2, '0')
      return record(`${pad(Math.floor(s / 3600))}:${pad(Math.floor((s % 3600) / 60))}:${pad(s % 60)}`)
    })
    history.tooMany = 20
    const entries = await getTodayQorHistory(NOW)
    expect(entries).toHaveLength(600)
    expect(new Set(entries.map((entry) => entry.time)).size).toBe(600)
    expect(history.requests().length).toBeLessThanOrEqual(127)
    expect(await rowCount('qor_history')).toBe(600)
  })

  it('gives the service its own detail once six levels of splitting are spent', async () => {
    history.records = Array.from({ length: 10 }, () => record('10:00:00'))
    history.tooMany = 5
    await expect(getTodayQorHistory(NOW)).rejects.toThrow(new QorHistoryError('조회 결과가 너무 많습니다 (max 5)'))
    expect(history.requests().length).toBeLessThanOrEqual(127)
    expect([await rowCount('qor_history'), await rowCount('qor_history_sync')]).toEqual([0, 0])
  })

  it('adds only what is new since the last second received, a second entry of that second included', async () => {
    history.records = [record('09:00:00', { Menu: '-' }), record('10:00:00')]
    expect(shown(await getTodayQorHistory(NOW))).toEqual(['09:00:00 - /work/daily', '10:00:00 업무일지 /work/daily'])
    expect(shown(await getTodayQorHistory(NOW))).toHaveLength(2)
    // The refresh asked only from the last second on.
    expect(new URL(history.requests()[1].url, 'http://x').searchParams.get('from')).toBe('260314100000')

    history.records.push(record('10:00:00'), record('11:00:00', { CMD: '/user/qorsBoard/dailyWorkList' }))
    const entries = await getTodayQorHistory(NOW)
    expect(shown(entries)).toEqual(['09:00:00 - /work/daily', '10:00:00 업무일지 /work/daily', '10:00:00 업무일지 /work/daily'])
    expect(await rowCount('qor_history')).toBe(4)
  })

  it('stores service text as given, however it is quoted, in more than one statement', async () => {
    const odd = `x'); DROP TABLE qor_history; --`
    history.records = Array.from({ length: 250 }, (_, i) => record(`12:${String(Math.floor(i / 60)).padStart(2, '0')}:${String(i % 60).padStart(2, '0')}`, { Menu: odd, Model: `"${i}"` }))
    const entries = await getTodayQorHistory(NOW)
    expect(entries).toHaveLength(250)
    expect(entries.every((entry) => entry.menu === odd)).toBe(true)
    expect(entries[249].model).toBe('"249"')
  })

  it('keeps the cache as it was when the office network refuses, and drops other days on reading', async () => {
    const db = await getDb()
    await db.execute("INSERT INTO qor_history (date, time, cmd) VALUES ('2026-03-13', '10:00:00', '/old')")
    await db.execute("INSERT INTO qor_history_sync (date, last_time, fetched_at) VALUES ('2026-03-13', '10:00:00', 'x')")
    history.records = [record('09:00:00')]
    await getTodayQorHistory(NOW)
    history.failWith = 403
    history.records.push(record('09:30:00'))
    await expect(getTodayQorHistory(NOW)).rejects.toThrow('사내망(허용된 IP)에서만 조회할 수 있습니다.')
    expect(await db.select('SELECT date, time FROM qor_history')).toEqual([{ date: DAY, time: '09:00:00' }])
    expect(await db.select('SELECT date, last_time FROM qor_history_sync')).toEqual([{ date: DAY, last_time: '09:00:00' }])
  })

  it('shares one fetch between callers of the same day', async () => {
    history.records = [record('09:00:00')]
    const [a, b] = await Promise.all([getTodayQorHistory(NOW), getTodayQorHistory(NOW)])
    expect([a.length, b.length, history.requests().length]).toEqual([1, 1, 1])
  })

  it('reads whole days for a range, skipping days after today, with the menu filter', async () => {
    history.records = [record('09:00:00'), record('10:00:00', { Menu: '결재' }), record('23:50:00', { Menu: '결재', Date: '2026-03-13' })]
    const entries = await fetchQorHistoryRange(['2026-03-15', DAY, '2026-03-13', DAY], { menu: '결재' }, NOW)
    expect(entries.map((entry) => `${entry.date} ${entry.time}`)).toEqual(['2026-03-13 23:50:00', '2026-03-14 10:00:00'])
    const asked = history.requests().map((request) => Object.fromEntries(new URL(request.url, 'http://x').searchParams))
    expect(asked).toEqual([
      { from: '260313000000', to: '260313235959', menu: '결재' },
      { from: '260314000000', to: '260314183000', menu: '결재' },
    ])
    expect(await rowCount('qor_history')).toBe(0)
    expect(await fetchQorHistoryRange(['2026-03-15'], {}, NOW)).toEqual([])
    expect(history.requests()).toHaveLength(2)
  })

  it('asks for a login when there is no token', async () => {
    await updateAppSettings({ qor_auth_token: '' })
    await expect(getTodayQorHistory(NOW)).rejects.toThrow('루모라 로그인이 필요합니다. 좌측 하단에서 로그인해 주세요.')
    expect(history.requests()).toHaveLength(0)
  })
})
