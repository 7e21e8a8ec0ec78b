/// The git tab: the repositories and author e-mail to report on, and today's commits in each.
import { X } from 'lucide-react'
import { useEffect, useState } from 'react'
import { getAppSettings, updateAppSettings } from '../../../data/settings/settingsStore'
import { fetchTodayGitReport } from '../../../integrations/report/gitReport'
import { isValidGitSshUrl, parseRepoList, repoShortName, serializeRepoList } from '../../../integrations/report/gitRepos'
import { timeLabel } from '../../../integrations/google/todaySources'
import { DailyReportToolbar, ReportError, ReportNote } from './DailyReportToolbar'
import { describeReportError, useDailyReport } from './useDailyReport'
import { useDelayedSettingSave } from './useDelayedSettingSave'

export const EXAMPLE_SSH_URL = 'git@git.lumora.example:org/repo.git'
const saveFailure = (error: unknown) => `설정을 저장하지 못했습니다: ${describeReportError(error)}`

export function ReportGitSection() {
  const { today, data, loading, error, fetchedAt, reload } = useDailyReport(fetchTodayGitReport)
  const [repos, setRepos] = useState<string[] | null>(null)
  const [email, setEmail] = useState('')
  const [draft, setDraft] = useState('')
  const [addError, setAddError] = useState('')
  const [saveError, setSaveError] = useState<string | null>(null)
  const saveEmail = useDelayedSettingSave('git_report_author_email', (failure) => setSaveError(failure === null ? null : saveFailure(failure)))

  useEffect(() => {
    let alive = true
    getAppSettings().then(
      (settings) => {
        if (!alive) return
        setRepos(parseRepoList(settings.git_report_repos ?? ''))
        setEmail(settings.git_report_author_email ?? '')
      },
      () => alive && setRepos([]),
    )
    return () => {
      alive = false
    }
  }, [])

  const storeRepos = async (next: string[]) => {
    setRepos(next)
    // The reload that follows reads the e-mail too.
    const emailSaved = await saveEmail.flushNow()
    try {
      await updateAppSettings({ git_report_repos: serializeRepoList(next) })
      if (emailSaved) setSaveError(null)
      reload()
    } catch (failure) {
      setSaveError(saveFailure(failure))
    }
  }

  const add = () => {
    if (!repos) return
    const address = draft.trim()
    if (!isValidGitSshUrl(address)) return setAddError(`SSH 주소 형식이 아닙니다. 예: ${EXAMPLE_SSH_URL}`)
    if (repos.includes(address)) return setAddError('이미 등록된 주소입니다.')
    setDraft('')
    void storeRepos([...repos, address])
  }

  const commitCount = data ? data.repos.reduce((sum, repo) => sum + repo.commits.length, 0) : 0
  return (
    <div className="report-section">
      <ReportNote>
        {'등록한 저장소에서 오늘(' +
          today +
          ') 작성한 내 커밋을 전 브랜치에서 가져옵니다. 이 PC의 SSH 키로 인증하므로 터미널에서 접근되는 저장소만 조회됩니다.'}
      </ReportNote>
      {repos && (
        <div className="report-git-settings">
          <div className="report-chips">
            {repos.map((url) => (
              <span key={url} className="report-chip" title={url}>
                {repoShortName(url)}
                <button type="button" className="report-chip-remove" title="저장소 삭제" aria-label="저장소 삭제" onClick={() => void storeRepos(repos.filter((other) => other !== url))}>
                  <X size={11} aria-hidden="true" />
                </button>
              </span>
            ))}
          </div>
          <div className="report-add-row">
            <input
              className="report-input"
              aria-label="저장소 주소"
              placeholder={EXAMPLE_SSH_URL}
              value={draft}
              onChange={(event) => {
                setDraft(event.target.value)
                setAddError('')
              }}
              onKeyDown={(event) => {
                if (event.key === 'Enter' && !event.nativeEvent.isComposing) add()
              }}
            />
            <button type="button" className="qor-room-btn" onClick={add}>
              추가
            </button>
          </div>
          {addError && <div className="report-error">{addError}</div>}
          <input
            className="report-input"
            type="email"
            aria-label="커밋 작성자 이메일"
            placeholder="커밋 작성자 이메일 (git config user.email 값)"
            value={email}
            onChange={(event) => {
              setEmail(event.target.value)
              saveEmail.schedule(event.target.value)
            }}
          />
          <ReportError error={saveError} />
        </div>
      )}
      <DailyReportToolbar loading={loading} onReload={reload} count={`커밋 ${commitCount}건`} fetchedAt={fetchedAt} />
      <ReportError error={error} />
      {data?.needsSetup && <div className="qor-integration-empty">저장소 주소와 작성자 이메일을 등록하면 조회합니다.</div>}
      {data &&
        !data.needsSetup &&
        data.repos.map((repo) => (
          <div key={repo.url} className="report-repo" data-repo={repo.url}>
            <div className="report-head">
              {repo.label}
              {repo.error === null && <span className="report-head-count">{`${repo.commits.length}건`}</span>}
            </div>
            {repo.error !== null ? (
              <div className="report-error">{repo.error}</div>
            ) : repo.commits.length === 0 ? (
              <div className="qor-integration-empty">없습니다.</div>
            ) : (
              <table className="report-table" aria-label={`${repo.label} 커밋`}>
                <thead>
                  <tr>
                    <th>시각</th>
                    <th>해시</th>
                    <th>브랜치</th>
                    <th>메시지</th>
                  </tr>
                </thead>
                <tbody>
                  {repo.commits.map((commit) => (
                    <tr key={commit.hash}>
                      <td>{timeLabel(commit.authorDate)}</td>
                      <td className="report-hash">{commit.shortHash}</td>
                      <td>{commit.branches.join(', ')}</td>
                      <td>{commit.subject}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            )}
          </div>
        ))}
    </div>
  )
}
