// The home calendar's Google events for one month: 500 events over five calendars from the fake
// Google behind the test kit's HTTP plugin. First load (requests, conversion into day items, the
// cache row written), the cached reload within 300 s, and the reload after a restart from the
// table; reference: the same five requests alone, answered and parsed.
// Usage: node bench/googleCalendar.mjs

import path from 'node:path'
import { median } from './support/median.mjs'
import { ms, startModuleServer } from './support/pageModules.mjs'

const CALENDARS = 5
const EVENTS = 500
const EMAIL = 'me@example.com'

const server = await startModuleServer()
const pad = (n) => String(n).padStart(2, '0')
const iso = (at) => `${at.getFullYear()}-${pad(at.getMonth() + 1)}-${pad(at.getDate())}`

try {
  const { startFakeGoogle } = await server.ssrLoadModule(path.resolve('fakes/fakeGoogle.ts'))
  const { installTestKit } = await server.ssrLoadModule('/src/data/testing/testKit.ts')
  const { installFakeHttp } = await server.ssrLoadModule('/src/host/testing/fakeHttp.ts')
  const { updateAppSettings } = await server.ssrLoadModule('/src/data/settings/settingsStore.ts')
  const { appFetch } = await server.ssrLoadModule('/src/host/appFetch.ts')
  const { monthGrid, gridTimeRange } = await server.ssrLoadModule('/src/integrations/google/calendarModel.ts')
  const { invalidateCalendarCache, resetCalendarCacheForTests } = await server.ssrLoadModule('/src/integrations/google/calendarCache.ts')
  const { provideGoogleCalendar } = await server.ssrLoadModule('/src/integrations/google/googleCalendarService.ts')
  const { loadGoogleEvents } = await server.ssrLoadModule('/src/ui/home/googleEvents.ts')

  const google = await startFakeGoogle()
  const kit = installTestKit()
  try {
    installFakeHttp(kit.bridge, google.redirects)
    provideGoogleCalendar()
    const now = new Date()
    const grid = monthGrid(now.getFullYear(), now.getMonth() + 1)
    const calendars = Array.from({ length: CALENDARS }, (_, c) => ({ id: `cal${c}`, title: `캘린더 ${c}`, color: '#4285f4' }))
    google.calendars = calendars.map((calendar, c) => ({ id: calendar.id, summary: calendar.title, primary: c === 0 }))
    for (const [c, calendar] of calendars.entries()) {
      google.events.set(
        calendar.id,
        Array.from({ length: EVENTS / CALENDARS }, (_, i) => {
          const day = grid[(i * 3 + c) % grid.length].date
          if (i % 4 === 0) {
            const last = grid[Math.min(grid.length - 1, grid.findIndex((cell) => cell.date === day) + 2)].date
            const [y, m, d] = last.split('-').map(Number)
            return { id: `e${c}_${i}`, summary: `행사 ${i}`, start: { date: day }, end: { date: iso(new Date(y, m - 1, d + 1)) }, organizer: { self: true } }
          }
          const at = new Date(`${day}T${pad(8 + (i % 10))}:00:00`)
          return { id: `e${c}_${i}`, summary: `회의 ${i}`, start: { dateTime: at.toISOString() }, end: { dateTime: new Date(at.getTime() + 3_600_000).toISOString() }, organizer: { self: true } }
        }),
      )
    }
    google.issuedAccessTokens.push('bench-token')
    await updateAppSettings({
      google_tokens: JSON.stringify({ accessToken: 'bench-token', refreshToken: 'bench-refresh', expiresAt: Date.now() + 3_600_000, email: EMAIL }),
    })

    const firsts = []
    const cached = []
    const restarts = []
    const references = []
    let items = 0
    const { timeMin, timeMax } = gridTimeRange(grid)
    for (let run = 0; run < 7; run++) {
      await invalidateCalendarCache()
      let started = performance.now()
      const first = await loadGoogleEvents(grid, calendars, EMAIL)
      items = (await first.revalidate).length
      firsts.push(performance.now() - started)

      started = performance.now()
      const again = await loadGoogleEvents(grid, calendars, EMAIL)
      if (again.revalidate || again.cached.length !== items) throw new Error('the reload was not served from the cache')
      cached.push(performance.now() - started)

      resetCalendarCacheForTests()
      started = performance.now()
      const restarted = await loadGoogleEvents(grid, calendars, EMAIL)
      if (restarted.revalidate || restarted.cached.length !== items) throw new Error('the restart was not served from the table')
      restarts.push(performance.now() - started)

      started = performance.now()
      const query = new URLSearchParams({ timeMin, timeMax, singleEvents: 'true', orderBy: 'startTime', maxResults: '250' })
      await Promise.all(
        calendars.map(async (calendar) => {
          const response = await appFetch(`https://www.googleapis.com/calendar/v3/calendars/${calendar.id}/events?${query}`, {
            headers: { Authorization: 'Bearer bench-token' },
            connectTimeout: 15_000,
          })
          return response.json()
        }),
      )
      references.push(performance.now() - started)
    }
    console.log(`google_calendar_day_items: ${items} items`)
    console.log(`google_calendar_first_load_500_events_median: ${ms(median(firsts))}`)
    console.log(`reference_five_calendar_requests_median: ${ms(median(references))}`)
    console.log(`google_calendar_cached_reload_median: ${ms(median(cached))}`)
    console.log(`google_calendar_reload_after_restart_median: ${ms(median(restarts))}`)
  } finally {
    kit.dispose()
    await google.close()
  }
} finally {
  await server.close()
}
