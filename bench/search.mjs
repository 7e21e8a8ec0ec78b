// The workspace search over 10,000 Korean notes in the real shell (browser mode), through the SQL
// bridge: the keyword search as typing runs it (ranked hits, folders, linked cards), the fuzzy and
// the ranked search alone. References in the same run: one plain LIKE filter through the bridge,
// and the same LIKE query in the sqlite3 command-line tool on the same database file.
// Usage: node bench/search.mjs

import { spawnSync } from 'node:child_process'
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { pageModuleScript } from '../e2e/support/appFetchScript.mjs'
import { launchChromium, openStartedPage, startShell } from './support/browserShell.mjs'
import { median } from './support/median.mjs'
import { timeInPage } from './support/pageTiming.mjs'

const CARDS = 10_000
const RUNS = 5
const WORDS = ['회의록', '배포', '서버', '점검', '메모', '일정', '보고서', '정리', '계획', '예산', '고객', '장애', '릴리스', '검토']
const TYPED = '배포 메모 정리'
const LIKE_SQL = "SELECT i.id FROM project_items i JOIN projects p ON p.id = i.project_id WHERE (i.title LIKE '%배포 메모%' OR i.content LIKE '%배포 메모%') ORDER BY i.updated_at DESC LIMIT 40"

const home = mkdtempSync(path.join(tmpdir(), 'orvane-bench-search-'))
const databaseFile = path.join(home, 'config', 'com.lumora.orvanenote', 'lumora-note.db')

function sqlite3(script) {
  const run = spawnSync('sqlite3', [databaseFile], { input: script, encoding: 'utf8' })
  if (run.status !== 0) throw new Error(`sqlite3 ended with status ${run.status}: ${run.stderr}`)
  return run.stdout
}

function seedScript() {
  const lines = ['BEGIN;', "INSERT INTO projects (id, uid, name) VALUES (900, 'benchsearch00001', '배포 기록'), (901, 'benchsearch00002', '팀 회의');"]
  for (let i = 0; i < CARDS; i++) {
    const words = Array.from({ length: 12 }, (_, k) => WORDS[(i * 7 + k * k * 3 + k) % WORDS.length])
    // One note in fifty holds the phrase itself, one in seventy a typo of it.
    if (i % 50 === 0) words.splice(3, 0, '배포 메모')
    if (i % 70 === 0) words.splice(5, 0, '배포 매모')
    const stamp = `2026-0${1 + (i % 9)}-${String(1 + (i % 28)).padStart(2, '0')}T10:${String(i % 60).padStart(2, '0')}:00.000000`
    lines.push(
      `INSERT INTO project_items (project_id, uid, kind, title, content, created_at, updated_at) VALUES (${900 + (i % 2)}, 'benchcard${String(i).padStart(7, '0')}', ` +
        `'memo', '${words.slice(0, 2).join(' ')} ${i}', '${words.join(' ')}', '${stamp}', '${stamp}');`,
    )
  }
  lines.push('COMMIT;')
  return lines.join('\n')
}

const shell = await startShell(home)
const browser = await launchChromium()
try {
  const page = await openStartedPage(browser, shell.url)
  sqlite3(seedScript())
  await page.evaluate(
    pageModuleScript(
      "import { searchProjectItems } from './src/data/facade/searchOps';" +
        "import { searchItemsFuzzy, searchItemsLike, searchItemsRanked } from './src/data/search/itemSearch';" +
        'Object.assign(window as any, { searchProjectItems, searchItemsFuzzy, searchItemsLike, searchItemsRanked })',
    ),
  )

  const measure = (name, source, argument) => timeInPage(page, name, source, argument, RUNS)

  // Every prefix the user types, one keyword search each, as the header box runs them.
  const typing = await measure(
    'typing',
    `async (typed) => { let found = 0; for (let n = 1; n <= typed.length; n++) { const text = typed.slice(0, n).trim(); if (!text) continue;
      const result = await window.searchProjectItems({ query: text, mode: 'keyword', split_extra: true }); found = result.items.length + (result.extra_items?.length ?? 0) } return found }`,
    TYPED,
  )
  const keystrokes = [...TYPED].filter((_, n) => TYPED.slice(0, n + 1).trim()).length
  const keyword = await measure('keyword', "async (query) => { const r = await window.searchProjectItems({ query, mode: 'keyword', split_extra: true }); return r.items.length }", '배포 메모')
  const fuzzy = await measure('fuzzy', 'async (term) => (await window.searchItemsFuzzy([term])).length', '배포 매모')
  const ranked = await measure('ranked', 'async (query) => (await window.searchItemsRanked(query)).length', '회의록정리')
  const bridgeLike = await measure('bridge LIKE', 'async (term) => (await window.searchItemsLike(term, 40)).length', '배포 메모')

  // The query's own time as sqlite3 reports it, without the tool's start.
  const cliRuns = []
  for (let run = 0; run < RUNS; run++) {
    const out = sqlite3(`.timer on\n${LIKE_SQL};\n`)
    const timer = /Run Time: real ([\d.]+)/.exec(out)
    if (!timer || !/^\d+$/m.test(out)) throw new Error(`the sqlite3 LIKE query answered ${out.slice(0, 200)}`)
    cliRuns.push(Number(timer[1]) * 1000)
  }
  const cli = median(cliRuns)
  const ms = (value) => `${value.toFixed(1)} ms`
  const reference = `(plain LIKE filter through the bridge: ${ms(bridgeLike)}, sqlite3 CLI: ${ms(cli)})`
  console.log(`search_typing_per_keystroke_10k: ${ms(typing / keystrokes)} ${reference}`)
  console.log(`search_keyword_10k: ${ms(keyword)} ${reference}`)
  console.log(`search_fuzzy_10k: ${ms(fuzzy)} ${reference}`)
  console.log(`search_ranked_10k: ${ms(ranked)} ${reference}`)
} finally {
  await browser.close()
  await shell.stop()
  rmSync(home, { recursive: true, force: true })
}
