// The git tab's data over a repository of 10,000 commits (100 of them the author's today), through
// the real shell and a fake ssh that serves a local fixture: the first report (bare partial clone,
// log, branch lookups) and a later one (fetch, log, branch lookups). Reference: git alone doing the
// same fetch, log and branch lookups on a clone in the same run.
// Usage: node bench/gitReport.mjs

import { execFileSync } from 'node:child_process'
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { startShell } from './support/browserShell.mjs'
import { median } from './support/median.mjs'
import { ms, startModuleServer } from './support/pageModules.mjs'

const COMMITS = 10_000
const TODAYS = 100
const EMAIL = 'bench@lumora.example'
const URL_ = 'git@git.lumora.example:team/big.git'

const home = mkdtempSync(path.join(tmpdir(), 'orvane-bench-git-'))
const server = await startModuleServer()
let shell = null
try {
  const { makeFixtureRepo, fakeSshBin } = await server.ssrLoadModule(path.resolve('e2e/support/gitFixture.ts'))
  const root = path.join(home, 'remote')
  const now = Math.floor(Date.now() / 1000)
  const midnight = new Date()
  midnight.setHours(0, 0, 0, 0)
  const dayStart = Math.floor(midnight.getTime() / 1000)
  const todaySpan = Math.max(TODAYS, now - dayStart)
  const commits = Array.from({ length: COMMITS }, (_, i) => {
    const today = i >= COMMITS - TODAYS
    const at = today ? Math.min(now, dayStart + Math.floor(((i - (COMMITS - TODAYS)) * todaySpan) / TODAYS)) : dayStart - (COMMITS - i) * 600
    return { subject: `commit ${i}`, email: today || i % 3 === 0 ? EMAIL : 'other@lumora.example', at }
  })
  const remote = makeFixtureRepo(root, 'team/big.git', commits)
  const bin = fakeSshBin(home, root)
  shell = await startShell(path.join(home, 'shell'), { PATH: `${bin}:${process.env.PATH}` })
  const origin = new URL(shell.url).origin
  const token = new URL(shell.url).hash.replace(/^#token=/, '')
  const since = midnight.toISOString()
  const until = new Date(midnight.getTime() + 86_400_000).toISOString()
  const report = async () => {
    const response = await fetch(`${origin}/__ipc/git_report_commits`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Orvane-Token': token },
      body: JSON.stringify({ url: URL_, authorEmail: EMAIL, sinceIso: since, untilIso: until }),
    })
    const answer = await response.json()
    if (response.status !== 200) throw new Error(`git_report_commits: ${JSON.stringify(answer)}`)
    return answer
  }

  let started = performance.now()
  const first = await report()
  const firstMs = performance.now() - started
  if (first.length !== TODAYS) throw new Error(`the first report listed ${first.length} commits`)

  const reference = path.join(home, 'reference.git')
  execFileSync('git', ['clone', '-q', '--bare', '--filter=blob:none', `file://${remote}`, reference])
  const git = (...args) => execFileSync('git', args, { cwd: reference, maxBuffer: 64 << 20 }).toString()
  const later = []
  const references = []
  for (let run = 0; run < 5; run++) {
    started = performance.now()
    const again = await report()
    later.push(performance.now() - started)
    if (again.length !== TODAYS) throw new Error('a later report changed')

    started = performance.now()
    git('fetch', '-q', '--prune', '--no-tags', 'origin', '+refs/heads/*:refs/heads/*')
    const hashes = git('log', '--all', `--since=${since}`, `--until=${until}`, '--pretty=format:%H%x1f%ae')
      .split('\n')
      .filter((line) => line.endsWith(EMAIL))
      .map((line) => line.split('\x1f')[0])
    for (const hash of hashes.slice(0, 50)) git('branch', '--format=%(refname:short)', '--contains', hash)
    references.push(performance.now() - started)
  }
  console.log(`git_report_first_report_10000_commits: ${ms(firstMs)}`)
  console.log(`git_report_later_report_10000_commits_median: ${ms(median(later))}`)
  console.log(`reference_git_fetch_log_branches_median: ${ms(median(references))}`)
} finally {
  await shell?.stop()
  await server.close()
  rmSync(home, { recursive: true, force: true })
}
