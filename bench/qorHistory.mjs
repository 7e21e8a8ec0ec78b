// Today's activity-history refresh with 20,000 entries already cached: the incremental fetch of the
// last second from the fake service, the de-duplication and the day's rows read back. Reference: the
// same rows selected alone through the same SQL bridge.
// Usage: node bench/qorHistory.mjs

import path from 'node:path'
import { median } from './support/median.mjs'
import { ms, startModuleServer } from './support/pageModules.mjs'

const ENTRIES = 20_000
const server = await startModuleServer()
const pad = (n) => String(n).padStart(2, '0')

try {
  const { startFakeHistory } = await server.ssrLoadModule(path.resolve('fakes/fakeCompanyReport.ts'))
  const { makeJwt } = await server.ssrLoadModule(path.resolve('fakes/fakeCompany.ts'))
  const { installTestKit } = await server.ssrLoadModule('/src/data/testing/testKit.ts')
  const { installFakeHttp } = await server.ssrLoadModule('/src/host/testing/fakeHttp.ts')
  const { updateAppSettings } = await server.ssrLoadModule('/src/data/settings/settingsStore.ts')
  const { getDb } = await server.ssrLoadModule('/src/data/db.ts')
  const { getTodayQorHistory } = await server.ssrLoadModule('/src/integrations/company/qorHistoryCache.ts')

  const history = await startFakeHistory()
  const kit = installTestKit()
  try {
    installFakeHttp(kit.bridge, history.redirects)
    await updateAppSettings({ qor_auth_token: makeJwt({ sub: 'bench', exp: 4_000_000_000 }) })
    const now = new Date()
    now.setHours(23, 59, 59)
    const date = `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`
    history.records = Array.from({ length: ENTRIES }, (_, i) => {
      const s = Math.floor((i * 86_000) / ENTRIES)
      return { Date: date, Time: `${pad(Math.floor(s / 3600))}:${pad(Math.floor((s % 3600) / 60))}:${pad(s % 60)}`, Menu: `메뉴 ${i % 40}`, CMD: `/work/${i % 40}`, Model: 'M', Class: 'C' }
    })
    let started = performance.now()
    const filled = await getTodayQorHistory(now)
    const firstFill = performance.now() - started
    if (filled.length !== ENTRIES) throw new Error(`the cache holds ${filled.length} entries`)

    const db = await getDb()
    const refreshes = []
    const references = []
    for (let run = 0; run < 9; run++) {
      started = performance.now()
      const again = await getTodayQorHistory(now)
      refreshes.push(performance.now() - started)
      if (again.length !== ENTRIES) throw new Error('the refresh changed the cache')
      started = performance.now()
      await db.select('SELECT date, time, com_cd, client_cd, cmd, model, class, menu FROM qor_history WHERE date = ? ORDER BY time, id', [date])
      references.push(performance.now() - started)
    }
    console.log(`qor_history_first_fill_20000_entries: ${ms(firstFill)}`)
    console.log(`qor_history_refresh_20000_cached_median: ${ms(median(refreshes))}`)
    console.log(`reference_select_20000_rows_median: ${ms(median(references))}`)
  } finally {
    kit.dispose()
    await history.server.close()
  }
} finally {
  await server.close()
}
