/// Today's commits of the user in the configured repositories, through the shell's git reader.
import { getAppSettings } from '../../data/settings/settingsStore'
import { invoke } from '../../host/invoke'
import { dayBounds } from '../google/todaySources'
import { parseRepoList, repoLabel } from './gitRepos'

/// One commit as the shell answers it.
export interface GitCommit {
  hash: string
  shortHash: string
  authorDate: string
  authorEmail: string
  subject: string
  branches: string[]
}

export interface GitRepoReport {
  url: string
  label: string
  commits: GitCommit[]
  error: string | null
}

export interface GitReport {
  needsSetup: boolean
  repos: GitRepoReport[]
}

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error))

/// Every repository at once, in list order; a failing one keeps its error text and never fails the
/// whole. Without repositories or an author e-mail the shell is not asked.
export async function fetchTodayGitReport(day: Date = new Date()): Promise<GitReport> {
  let settings: Record<string, string> = {}
  try {
    settings = await getAppSettings()
  } catch {
    // Unreadable settings read as no repositories.
  }
  const urls = parseRepoList(settings.git_report_repos ?? '')
  const authorEmail = (settings.git_report_author_email ?? '').trim()
  if (urls.length === 0 || !authorEmail) return { needsSetup: true, repos: [] }
  const { from, to } = dayBounds(day)
  const repos = await Promise.all(
    urls.map(async (url): Promise<GitRepoReport> => {
      try {
        const commits = await invoke<GitCommit[]>('git_report_commits', { url, authorEmail, sinceIso: from.toISOString(), untilIso: to.toISOString() })
        return { url, label: repoLabel(url), commits, error: null }
      } catch (error) {
        return { url, label: repoLabel(url), commits: [], error: errorText(error) }
      }
    }),
  )
  return { needsSetup: false, repos }
}
