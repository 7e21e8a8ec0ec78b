// The home dashboard over a database of 10,000 cards (one in a hundred a favourite, half of them open todos,
// 300 of those on the calendar this month), rendered by React into jsdom over the test kit's real
// SQL: time from mounting to a complete dashboard (every card's rows and the calendar's bars). Then
// one month of 500 entries laid out into six weeks of lanes; reference: only grouping them by date.
// Usage: node bench/home.mjs

import { median } from './support/median.mjs'
import { installJsdom, loadReact, startModuleServer } from './support/pageModules.mjs'

const CARDS = 10_000
const CALENDAR_TODOS = 300
const MONTH_ENTRIES = 500

await installJsdom()
const { createElement, createRoot } = await loadReact()
const server = await startModuleServer()

const ms = (value) => `${value.toFixed(1)} ms`
const pad = (n) => String(n).padStart(2, '0')
const iso = (at) => `${at.getFullYear()}-${pad(at.getMonth() + 1)}-${pad(at.getDate())}`

function insertCards(db, monthDays) {
  const folder = Number(db.prepare("INSERT INTO projects (uid, name) VALUES ('benchfolder00001', '벤치 📁')").run().lastInsertRowid)
  const insert = db.prepare(
    'INSERT INTO project_items (project_id, uid, kind, title, content, favorite, due_date, show_on_calendar, updated_at) ' +
      'VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)',
  )
  db.transaction(() => {
    for (let i = 0; i < CARDS; i++) {
      const todo = i % 2 === 0
      const onCalendar = todo && i / 2 < CALENDAR_TODOS
      insert.run(
        folder,
        `bench${String(i).padStart(11, '0')}`,
        todo ? 'todo' : 'memo',
        `카드 ${i}`,
        todo ? `- [ ] 첫 항목 ${i}\n- [x] 둘째 항목` : `메모 본문 ${i} `.repeat(8),
        i % 100 === 0 ? 1 : 0,
        todo ? monthDays[i % monthDays.length] : null,
        onCalendar ? 1 : 0,
        `2026-01-01T00:00:${pad(i % 60)}.000000`,
      )
    }
  })()
}

try {
  const { installTestKit } = await server.ssrLoadModule('/src/data/testing/testKit.ts')
  const { getDb } = await server.ssrLoadModule('/src/data/db.ts')
  const { HomeDashboard } = await server.ssrLoadModule('/src/ui/home/HomeDashboard.tsx')
  const { monthGrid } = await server.ssrLoadModule('/src/integrations/google/calendarModel.ts')
  const { buildWeekLayoutFitting } = await server.ssrLoadModule('/src/ui/home/weekLayout.ts')
  const kit = installTestKit()
  try {
    await getDb()
    const now = new Date()
    const grid = monthGrid(now.getFullYear(), now.getMonth() + 1)
    const monthDays = grid.filter((cell) => cell.inMonth).map((cell) => cell.date)
    insertCards(kit.sql.database(), monthDays)
    // Holidays come from a fresh cache row, so the service is not asked.
    const years = [...new Set(grid.map((cell) => Number(cell.date.slice(0, 4))))]
    for (const year of years) {
      kit.sql
        .database()
        .prepare("INSERT INTO holiday_cache (year, payload, count, fetched_at) VALUES (?, ?, 1, strftime('%Y-%m-%dT%H:%M:%f000', 'now', 'localtime'))")
        .run(year, JSON.stringify([{ date: monthDays[0], name: '기념일' }]))
    }

    const complete = (container) =>
      container.querySelectorAll('[data-home-widget="todos"] .home-recent-row').length === 100 &&
      container.querySelectorAll('[data-home-widget="memos"] .home-recent-row').length === 5 &&
      container.querySelectorAll('[data-home-widget="favorites"] .home-recent-row').length === CARDS / 100 &&
      container.querySelector('.home-calendar-bar.holiday') !== null &&
      container.querySelector('.home-calendar-bar.todo') !== null

    const times = []
    for (let run = 0; run < 5; run++) {
      const container = document.createElement('div')
      document.body.append(container)
      const root = createRoot(container)
      const started = performance.now()
      root.render(createElement(HomeDashboard, { onOpenItem() {} }))
      while (!complete(container)) {
        await new Promise((resolve) => setTimeout(resolve, 0))
        if (performance.now() - started > 60_000) throw new Error('the dashboard never completed')
      }
      times.push(performance.now() - started)
      root.unmount()
      container.remove()
    }
    console.log(`home_complete_10000_cards_first: ${ms(times[0])}`)
    console.log(`home_complete_10000_cards_median: ${ms(median(times.slice(1)))}`)

    // 500 entries over the month: one-day todos, three-day events and timed events.
    const entries = []
    for (let i = 0; i < MONTH_ENTRIES; i++) {
      const date = grid[(i * 7) % grid.length].date
      const kind = i % 3
      if (kind === 0) entries.push({ date, title: `할일 ${i}`, sourceId: `todo:${i}`, todoItemId: i, allDay: true, start: date, end: date })
      else if (kind === 1) {
        const first = grid[(i * 7) % (grid.length - 3)]
        for (let d = 0; d < 3; d++) {
          const cell = grid[grid.indexOf(first) + d]
          entries.push({ date: cell.date, title: `일정 ${i}`, sourceId: 'google:c', calendarId: 'c', eventId: `e${i}`, allDay: true, start: first.date, end: grid[grid.indexOf(first) + 3].date })
        }
      } else {
        const at = new Date(`${date}T${pad(8 + (i % 10))}:00:00`)
        entries.push({ date, title: `회의 ${i}`, sourceId: 'google:c', calendarId: 'c', eventId: `t${i}`, allDay: false, start: at.toISOString(), end: new Date(at.getTime() + 3600_000).toISOString() })
      }
    }
    const group = () => {
      const map = new Map()
      for (const entry of entries) map.set(entry.date, [...(map.get(entry.date) ?? []), entry])
      return map
    }
    const weeks = Array.from({ length: 6 }, (_, w) => grid.slice(w * 7, w * 7 + 7).map((cell) => cell.date))
    const layouts = []
    const references = []
    for (let run = 0; run < 21; run++) {
      let started = performance.now()
      const byDate = group()
      references.push(performance.now() - started)
      started = performance.now()
      for (const dates of weeks) buildWeekLayoutFitting(dates, byDate, 62)
      layouts.push(performance.now() - started + references[run])
    }
    console.log(`home_month_layout_500_entries_median: ${ms(median(layouts))}`)
    console.log(`reference_group_500_entries_by_date_median: ${ms(median(references))}`)
  } finally {
    kit.dispose()
  }
} finally {
  await server.close()
}
