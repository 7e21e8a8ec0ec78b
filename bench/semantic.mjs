// Search by meaning over 10,000 notes of two chunks each (20,000 vectors of 3,072 numbers) in the real
// shell (browser mode): the first search of a page (reading every stored vector) and later searches
// (vectors held in memory), with the memory the vectors take. References in the same run: reading and
// parsing every stored vector as JSON, which each search cost before vectors were kept in memory, and
// the size of that JSON.
// Usage: node bench/semantic.mjs

import { createHash } from 'node:crypto'
import { mkdtempSync, rmSync } from 'node:fs'
import { createRequire } from 'node:module'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { pathToFileURL } from 'node:url'
import { pageModuleScript } from '../e2e/support/appFetchScript.mjs'
import { launchChromium, openStartedPage, REPO, startShell } from './support/browserShell.mjs'
import { median } from './support/median.mjs'

const CARDS = 10_000
const DIMENSIONS = 3072
const RUNS = 5
const WORDS = ['회의록', '배포', '서버', '점검', '메모', '일정', '보고서', '정리', '계획', '예산', '고객', '장애', '릴리스', '검토']

const home = mkdtempSync(path.join(tmpdir(), 'orvane-bench-semantic-'))
const databaseFile = path.join(home, 'config', 'com.lumora.orvanenote', 'lumora-note.db')

// The end-to-end tests' fakes, compiled for Node: the embeddings answer under OpenAI's own host.
const esbuild = createRequire(path.join(REPO, 'web/package.json'))('esbuild')
const fakesModule = path.join(home, 'fakes.mjs')
esbuild.buildSync({ entryPoints: [path.join(REPO, 'fakes/index.ts')], bundle: true, platform: 'node', format: 'esm', outfile: fakesModule })
const { createTestCa, outboundEnv, startFakeLlmServer } = await import(pathToFileURL(fakesModule).href)
const ca = createTestCa()
const fake = await startFakeLlmServer({ ca })
fake.vectors = [['bench-query', Array.from({ length: 64 }, (_, i) => Math.sin(i))]]

// A repeatable pseudo-random unit-scale vector per chunk.
function vectorText(seed) {
  let state = seed * 2654435761 >>> 0
  const values = new Array(DIMENSIONS)
  for (let i = 0; i < DIMENSIONS; i++) {
    state = (state * 1664525 + 1013904223) >>> 0
    values[i] = Math.round((state / 2 ** 32 - 0.5) * 1e6) / 1e6
  }
  return JSON.stringify(values)
}

function seedDatabase() {
  const Database = createRequire(path.join(REPO, 'web/package.json'))('better-sqlite3')
  const db = new Database(databaseFile)
  const folders = [[900, 'benchsemantic001', '배포 기록'], [901, 'benchsemantic002', '팀 회의']]
  const insertFolder = db.prepare('INSERT INTO projects (id, uid, name) VALUES (?, ?, ?)')
  const insertCard = db.prepare("INSERT INTO project_items (id, project_id, uid, kind, title, content) VALUES (?, ?, ?, 'memo', ?, ?)")
  const insertIndex = db.prepare('INSERT INTO item_rag_index (item_id, content_hash, chunk_count, indexed_at) VALUES (?, ?, 2, ?)')
  const insertVector = db.prepare('INSERT INTO item_embeddings (item_id, chunk_idx, embedding) VALUES (?, ?, ?)')
  db.transaction(() => {
    for (const folder of folders) insertFolder.run(...folder)
    for (let i = 0; i < CARDS; i++) {
      const id = 10_000 + i
      const [, , folderName] = folders[i % 2]
      const title = `${WORDS[i % WORDS.length]} ${i}`
      // About 1,400 characters: two chunks.
      const content = Array.from({ length: 280 }, (_, k) => WORDS[(i * 7 + k * k * 3 + k) % WORDS.length]).join(' ').slice(0, 1400)
      insertCard.run(id, folders[i % 2][0], `benchsem${String(i).padStart(8, '0')}`, title, content)
      const hash = createHash('sha256').update(`${folderName}\n${title}\n${content}`).digest('hex')
      insertIndex.run(id, hash, '2026-01-01 00:00:00')
      insertVector.run(id, 0, vectorText(2 * i + 1))
      insertVector.run(id, 1, vectorText(2 * i + 2))
    }
  })()
  const { bytes } = db.prepare('SELECT sum(length(embedding)) AS bytes FROM item_embeddings').get()
  db.close()
  return bytes
}

const shell = await startShell(home, outboundEnv(ca, [fake.server]))
const browser = await launchChromium()
try {
  const page = await openStartedPage(browser, shell.url)
  const jsonBytes = seedDatabase()
  await page.evaluate(
    pageModuleScript(
      "import { searchItemsSemantic } from './src/ai/embeddings/embeddingsIndex';" +
        "import { allCardVectors, cardVectors, forgetCardVectors } from './src/ai/embeddings/vectorStore';" +
        "import { getDb } from './src/data/db'; import { updateAppSettings } from './src/data/settings/settingsStore';" +
        'Object.assign(window as any, { searchItemsSemantic, allCardVectors, cardVectors, forgetCardVectors, getDb, updateAppSettings })',
    ),
  )
  await page.evaluate(() => window.updateAppSettings({ task_openai_api_key: 'sk-bench' }))

  const search = () =>
    page.evaluate(async () => {
      const started = performance.now()
      const hits = await window.searchItemsSemantic('bench-query', 10)
      return { ms: performance.now() - started, found: hits.length }
    })
  const coldRuns = []
  for (let run = 0; run < 2; run++) {
    await page.evaluate(() => window.forgetCardVectors())
    const { ms } = await search()
    coldRuns.push(ms)
  }
  const warmRuns = []
  for (let run = 0; run < RUNS; run++) warmRuns.push((await search()).ms)
  if (fake.embeddings.some((request) => request.body.input.length !== 1)) throw new Error('a stored card was embedded again')

  // What every search did before: read all stored vectors through the bridge and parse their JSON.
  const jsonRuns = []
  for (let run = 0; run < 2; run++) {
    jsonRuns.push(
      await page.evaluate(async () => {
        const db = await window.getDb()
        const started = performance.now()
        let vectors = 0
        for (let after = -1; ; ) {
          const rows = await db.select('SELECT rowid, embedding FROM item_embeddings WHERE rowid > ? ORDER BY rowid LIMIT 500', [after])
          for (const row of rows) vectors += JSON.parse(row.embedding).length > 0 ? 1 : 0
          if (rows.length < 500) break
          after = rows[rows.length - 1].rowid
        }
        if (vectors === 0) throw new Error('no stored vectors')
        return performance.now() - started
      }),
    )
  }
  const vectorBytes = await page.evaluate(async () => {
    let bytes = 0
    for (const entry of (await window.allCardVectors()).values()) for (const chunk of entry.chunks) bytes += chunk.byteLength
    return bytes
  })
  const ms = (value) => `${value.toFixed(1)} ms`
  const mib = (value) => `${(value / 2 ** 20).toFixed(1)} MiB`
  const reference = `(reading and parsing every vector as JSON: ${ms(median(jsonRuns))})`
  console.log(`semantic_search_cold_10k: ${ms(median(coldRuns))} ${reference}`)
  console.log(`semantic_search_warm_10k: ${ms(median(warmRuns))} ${reference}`)
  console.log(`semantic_vectors_memory_10k: ${mib(vectorBytes)} (the same vectors as stored JSON: ${mib(jsonBytes)})`)
} finally {
  await browser.close()
  await shell.stop()
  await fake.close()
  ca.dispose()
  rmSync(home, { recursive: true, force: true })
}
