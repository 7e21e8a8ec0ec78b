// The chat's reading tools in the real shell (browser mode): fetchPageText of a 2 MB page from a
// local server, against the bare transfer of the same bytes through appFetch in the same run; and
// one search_notes call over 10,000 Korean notes, against a plain LIKE filter through the bridge.
// Usage: node bench/webReading.mjs

import { spawnSync } from 'node:child_process'
import { mkdtempSync, rmSync } from 'node:fs'
import { createServer } from 'node:http'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { pageModuleScript } from '../e2e/support/appFetchScript.mjs'
import { launchChromium, startShell } from './support/browserShell.mjs'
import { timeInPage } from './support/pageTiming.mjs'

const CARDS = 10_000
const RUNS = 5
const PAGE_BYTES = 2 * 1024 * 1024
const WORDS = ['회의록', '배포', '서버', '점검', '메모', '일정', '보고서', '정리', '계획', '예산', '고객', '장애', '릴리스', '검토']

const home = mkdtempSync(path.join(tmpdir(), 'orvane-bench-web-'))
const databaseFile = path.join(home, 'config', 'com.lumora.orvanenote', 'lumora-note.db')

function bigPage() {
  const parts = ['<html><head><meta charset="utf-8"><title>큰 문서</title><style>p{margin:0}</style></head><body><nav>메뉴</nav>']
  let size = 0
  for (let i = 0; size < PAGE_BYTES; i++) {
    const block = i % 20 === 0 ? `<script>var x${i} = "${'a'.repeat(200)}"</script>` : `<div><p>${WORDS[i % WORDS.length]} 문단 ${i}: 배포 절차와 점검 결과를 정리한다.</p></div>`
    parts.push(block)
    size += Buffer.byteLength(block)
  }
  parts.push('<footer>끝</footer></body></html>')
  return Buffer.from(parts.join(''))
}

function seedScript() {
  const lines = ['BEGIN;', "INSERT INTO projects (id, uid, name) VALUES (900, 'benchweb00000001', '배포 기록'), (901, 'benchweb00000002', '팀 회의');"]
  for (let i = 0; i < CARDS; i++) {
    const words = Array.from({ length: 12 }, (_, k) => WORDS[(i * 7 + k * k * 3 + k) % WORDS.length])
    if (i % 50 === 0) words.splice(3, 0, '배포 메모')
    const stamp = `2026-0${1 + (i % 9)}-${String(1 + (i % 28)).padStart(2, '0')} 10:${String(i % 60).padStart(2, '0')}:00`
    lines.push(
      `INSERT INTO project_items (project_id, uid, kind, title, content, created_at, updated_at) VALUES (${900 + (i % 2)}, 'benchwebc${String(i).padStart(7, '0')}', ` +
        `'memo', '${words.slice(0, 2).join(' ')} ${i}', '${words.join(' ')}', '${stamp}', '${stamp}');`,
    )
  }
  lines.push('COMMIT;')
  return lines.join('\n')
}

const body = bigPage()
const server = createServer((_, response) => {
  response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' })
  response.end(body)
})
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve))
const pageUrl = `http://127.0.0.1:${server.address().port}/big`

const shell = await startShell(home)
const browser = await launchChromium()
try {
  const page = await browser.newPage()
  await page.goto(shell.url)
  await page.waitForFunction(() => document.querySelector('[data-testid="app-root"]')?.getAttribute('data-startup') === 'done', null, { timeout: 60_000 })
  const seeded = spawnSync('sqlite3', [databaseFile], { input: seedScript(), encoding: 'utf8' })
  if (seeded.status !== 0) throw new Error(`sqlite3 ended with status ${seeded.status}: ${seeded.stderr}`)
  await page.evaluate(
    pageModuleScript(
      "import { appFetch } from './src/host/appFetch'; import { fetchPageText } from './src/ai/web/pageText';" +
        "import { searchNotesTool } from './src/ai/chat/tools/searchNotesTool'; import { searchItemsLike } from './src/data/search/itemSearch';" +
        'Object.assign(window as any, { appFetch, fetchPageText, searchNotesTool, searchItemsLike })',
    ),
  )

  const measure = (name, source, argument) => timeInPage(page, name, source, argument, RUNS)

  const transfer = await measure('transfer', "async (url) => (await (await window.appFetch(url, { connectTimeout: 5000 })).arrayBuffer()).byteLength", pageUrl)
  const pageText = await measure('fetchPageText', 'async (url) => { const r = await window.fetchPageText(url); return r.ok ? r.text.length : 0 }', pageUrl)
  const notes = await measure(
    'search_notes',
    "async (query) => { const ctx = { userText: query, onProgress: () => {}, confirm: async () => false }; const r = await window.searchNotesTool.run({ query }, ctx); return r.card ? r.card.data.items.length : 0 }",
    '배포 메모',
  )
  const like = await measure('LIKE', 'async (term) => (await window.searchItemsLike(term, 40)).length', '배포 메모')
  const ms = (value) => `${value.toFixed(1)} ms`
  console.log(`fetch_page_text_2mb: ${ms(pageText)} (bare transfer of the same page through appFetch: ${ms(transfer)})`)
  console.log(`search_notes_10k_per_call: ${ms(notes)} (plain LIKE filter through the bridge: ${ms(like)})`)
} finally {
  await browser.close()
  await shell.stop()
  server.close()
  rmSync(home, { recursive: true, force: true })
}
