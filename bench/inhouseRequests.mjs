// The in-house request board's load of 10,000 requests (five pages of 2,000 from the fake service,
// normalised and sorted over all pages) and its three filters. Reference: the same five pages
// fetched through the same HTTP bridge and parsed as JSON, nothing more.
// Usage: node bench/inhouseRequests.mjs

import path from 'node:path'
import { median } from './support/median.mjs'
import { ms, startModuleServer } from './support/pageModules.mjs'

const REQUESTS = 10_000
const PAGE = 2_000
const server = await startModuleServer()

try {
  const { startFakeInhouse } = await server.ssrLoadModule(path.resolve('fakes/fakeInhouse.ts'))
  const { installTestKit } = await server.ssrLoadModule('/src/data/testing/testKit.ts')
  const { installFakeHttp } = await server.ssrLoadModule('/src/host/testing/fakeHttp.ts')
  const { updateAppSettings } = await server.ssrLoadModule('/src/data/settings/settingsStore.ts')
  const { appFetch } = await server.ssrLoadModule('/src/host/appFetch.ts')
  const client = await server.ssrLoadModule('/src/integrations/company/inhouseRequests.ts')
  const rules = await server.ssrLoadModule('/src/integrations/company/inhouseRequestRules.ts')

  const fake = await startFakeInhouse()
  const kit = installTestKit()
  try {
    installFakeHttp(kit.bridge, fake.redirects)
    fake.accounts.set('bench', 'pw')
    await updateAppSettings({ vaz_login_id: 'bench', vaz_password: 'pw' })
    const pad = (n) => String(n).padStart(2, '0')
    fake.entries = Array.from({ length: REQUESTS }, (_, i) => ({
      seq: String(i + 1),
      title: i % 4 === 0 ? `[전산요청] 장비 ${i}` : `요청 ${i}`,
      reqDate: `2026-${pad(1 + (i % 12))}-${pad(1 + (i % 28))}`,
      reqSabun: String(1000 + (i % 50)),
      resSabun: String(1000 + ((i * 7) % 50)),
      reqFlag: i % 3 === 0 ? '1' : '2',
      process: String(1 + (i % 3)),
      replies: i % 5 === 0 ? [{ sabun: '1001', content: '확인', regDate: '2026-03-14T10:00:00' }] : [],
    }))

    const loads = []
    const filters = []
    const references = []
    for (let run = 0; run < 7; run++) {
      let started = performance.now()
      const requests = await client.fetchInhouseRequests('0', '2025-03-14', '2026-03-14', '')
      loads.push(performance.now() - started)
      if (requests.length !== REQUESTS) throw new Error(`loaded ${requests.length} requests`)
      started = performance.now()
      for (const filter of ['all', 'it', 'mine']) rules.splitKanban(rules.filterRequests(requests, filter, '1001'))
      filters.push(performance.now() - started)

      started = performance.now()
      for (let page = 0; page < REQUESTS / PAGE; page++) {
        const response = await appFetch(`${client.INHOUSE_API}/request/list?page=${page}&size=${PAGE}`, {
          method: 'POST',
          headers: { ...client.JSON_HEADERS, Authorization: 'inhouse-session-1' },
          body: JSON.stringify({ qorReqProcess: '0' }),
          connectTimeout: 10_000,
        })
        // The client's login gave the fake's first session, which the reference reuses.
        if (!response.ok) throw new Error(`the reference page answered ${response.status}`)
        JSON.parse(await response.text())
      }
      references.push(performance.now() - started)
    }
    console.log(`inhouse_requests_load_10000_median: ${ms(median(loads))}`)
    console.log(`inhouse_requests_filter_and_split_3_filters_median: ${ms(median(filters))}`)
    console.log(`reference_fetch_and_parse_5_pages_median: ${ms(median(references))}`)
  } finally {
    kit.dispose()
    await fake.server.close()
  }
} finally {
  await server.close()
}
