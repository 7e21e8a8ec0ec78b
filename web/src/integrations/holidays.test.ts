import { createServer, type Server } from 'node:http'
import type { AddressInfo } from 'node:net'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { installFakeHttp, type FakeHttp } from '../host/testing/fakeHttp'
import { nowIso } from '../data/localTime'
import { useTestKit } from '../data/testing/testKit'
import { API_BASE, getHolidays, resetHolidaysForTests } from './holidays'
import { WAIT_LIMIT_MS } from '../host/testing/waitLimit'

const DAY = 86_400_000

// A fake holiday service whose answer the test sets; it counts the years asked for.
interface FakeService {
  answer: { status: number; body: string }
  asked: string[]
  origin: string
  close(): Promise<void>
}

async function startService(): Promise<FakeService> {
  const service = { answer: { status: 200, body: '{"data":[]}' }, asked: [] as string[] } as FakeService
  const server: Server = createServer((request, response) => {
    service.asked.push(new URL(request.url ?? '/', 'http://x').searchParams.get('year') ?? '')
    response.writeHead(service.answer.status, { 'Content-Type': 'application/json' })
    response.end(service.answer.body)
  })
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve))
  service.origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`
  service.close = () => new Promise((resolve) => server.close(() => resolve()))
  return service
}

const answer = (...list: [string, string][]) => JSON.stringify({ data: list.map(([date, name]) => ({ date, name })) })

const kit = useTestKit()
let service: FakeService
let http: FakeHttp

function rowOf(year: number) {
  return kit.sql.database().prepare('SELECT payload, count FROM holiday_cache WHERE year = ?').get(year) as
    | { payload: string; count: number }
    | undefined
}

function storeRow(year: number, list: string, count: number, ageMs: number) {
  kit.sql
    .database()
    .prepare('INSERT OR REPLACE INTO holiday_cache (year, payload, count, fetched_at) VALUES (?, ?, ?, ?)')
    .run(year, list, count, nowIso(new Date(Date.now() - ageMs)))
}

beforeEach(async () => {
  resetHolidaysForTests()
  service = await startService()
  http = installFakeHttp(kit.bridge, { [new URL(API_BASE).origin]: service.origin })
  vi.spyOn(console, 'warn').mockImplementation(() => undefined)
})
afterEach(async () => {
  vi.restoreAllMocks()
  await service.close()
})

describe('getHolidays', () => {
  it('joins two names of one date, stores the list, and shares one load between callers', async () => {
    service.answer = { status: 200, body: answer(['2025-10-06', '추석'], ['2025-10-06', '대체공휴일'], ['2025-12-25', '성탄절']) }
    const [first, second] = await Promise.all([getHolidays(2025), getHolidays(2025)])
    expect([...first]).toEqual([
      ['2025-10-06', '추석, 대체공휴일'],
      ['2025-12-25', '성탄절'],
    ])
    expect(second).toBe(first)
    expect(service.asked).toEqual(['2025'])
    expect(http.requests[0]).toMatchObject({ method: 'GET', url: `${API_BASE}?year=2025`, connectTimeout: 5000 })
    expect(rowOf(2025)?.count).toBe(3)
  })

  it('serves a stale row at once and refreshes it in the background', async () => {
    storeRow(2024, '[{"date":"2024-01-01","name":"신정"}]', 1, 31 * DAY)
    service.answer = { status: 200, body: answer(['2024-01-01', '새해']) }
    expect([...(await getHolidays(2024))]).toEqual([['2024-01-01', '신정']])
    await vi.waitFor(() => expect(JSON.parse(rowOf(2024)!.payload)).toEqual([{ date: '2024-01-01', name: '새해' }]), WAIT_LIMIT_MS)
  })

  it.each([
    ['an empty row younger than a day', 0, 23 * 3600_000, []],
    ['an empty row older than a day', 0, 25 * 3600_000, ['2023']],
    ['a row with holidays younger than 30 days', 1, 29 * DAY, []],
  ])('asks the service for %s only when stale', async (_name, count, age, asked) => {
    storeRow(2023, count ? '[{"date":"2023-05-05","name":"어린이날"}]' : '[]', count, age)
    await getHolidays(2023)
    await vi.waitFor(() => expect(service.asked).toEqual(asked), WAIT_LIMIT_MS)
  })

  it.each([
    ['a status 500', { status: 500, body: 'down' }, 'holiday api 500'],
    ['data that is no list', { status: 200, body: '{"data":{}}' }, 'holiday api: unexpected response'],
  ])('gives no holidays and stores nothing for %s, and the next call asks again', async (_name, reply, message) => {
    service.answer = reply
    expect((await getHolidays(2026)).size).toBe(0)
    expect(rowOf(2026)).toBeUndefined()
    expect(console.warn).toHaveBeenCalledWith('[holiday] fetch failed (year=2026)', expect.objectContaining({ message }))
    service.answer = { status: 200, body: answer(['2026-03-01', '삼일절']) }
    expect((await getHolidays(2026)).get('2026-03-01')).toBe('삼일절')
  })

  it('stores an empty year with count 0 and serves it without asking again', async () => {
    service.answer = { status: 200, body: answer() }
    expect((await getHolidays(2030)).size).toBe(0)
    expect(rowOf(2030)).toEqual({ payload: '[]', count: 0 })
    await getHolidays(2030)
    expect(service.asked).toEqual(['2030'])
  })

  it('offline without a row yields nothing and every later call tries the service again', async () => {
    await service.close()
    expect((await getHolidays(2027)).size).toBe(0)
    expect((await getHolidays(2027)).size).toBe(0)
    expect(http.requests).toHaveLength(2)
    expect(rowOf(2027)).toBeUndefined()
  })

  it('offline with a stale row still serves it, however old', async () => {
    storeRow(2022, '[{"date":"2022-06-06","name":"현충일"}]', 1, 400 * DAY)
    await service.close()
    expect((await getHolidays(2022)).get('2022-06-06')).toBe('현충일')
    await vi.waitFor(() => expect(console.warn).toHaveBeenCalledWith('[holiday] refresh failed (year=2022)', expect.anything()), WAIT_LIMIT_MS)
  })
})
