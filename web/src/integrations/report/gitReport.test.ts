import { describe, expect, it } from 'vitest'
import { updateAppSettings } from '../../data/settings/settingsStore'
import { useTestKit } from '../../data/testing/testKit'
import { fetchTodayGitReport } from './gitReport'

describe('fetchTodayGitReport', () => {
  const kit = useTestKit()
  const calls: Record<string, unknown>[] = []

  const answerCommits = () => {
    calls.length = 0
    kit.bridge.handle('git_report_commits', (payload) => {
      const call = payload as Record<string, unknown>
      calls.push(call)
      if (String(call.url).includes('broken')) throw 'Permission denied (publickey).'
      return [{ hash: 'h1', shortHash: 'h', authorDate: '2026-03-14T10:00:00+09:00', authorEmail: 'me@x', subject: 's', branches: ['main'] }]
    })
  }

  it('needs setup without an author e-mail and asks the shell nothing', async () => {
    answerCommits()
    await updateAppSettings({ git_report_repos: '["git@h:a.git"]', git_report_author_email: '  ' })
    expect(await fetchTodayGitReport()).toEqual({ needsSetup: true, repos: [] })
    expect(calls).toHaveLength(0)
  })

  it('sends the local day as UTC bounds and keeps each repository its own error', async () => {
    answerCommits()
    await updateAppSettings({ git_report_repos: '["git@h:team/broken.git", "git@h:team/app.git"]', git_report_author_email: ' me@x ' })
    const day = new Date(2026, 2, 14, 15, 30)
    const report = await fetchTodayGitReport(day)
    const midnight = new Date(2026, 2, 14).toISOString()
    const next = new Date(2026, 2, 15).toISOString()
    expect(calls.map((call) => [call.url, call.authorEmail, call.sinceIso, call.untilIso])).toEqual([
      ['git@h:team/broken.git', 'me@x', midnight, next],
      ['git@h:team/app.git', 'me@x', midnight, next],
    ])
    expect(midnight).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:00:00\.000Z$/)
    expect(report.repos.map((repo) => [repo.label, repo.commits.length, repo.error])).toEqual([
      ['team/broken', 0, 'Permission denied (publickey).'],
      ['team/app', 1, null],
    ])
  })
})
