import { useEffect, useRef, useState } from 'react'
import { appVersion } from '../../host/appInfo'
import { copyPlainText } from '../kit/copyText'
import type { UnlistenFn } from '../../host/events'
import { errorText } from '../../data/errorText'
import { IS_MOBILE } from '../../data/runtime'
import { getServerBase } from '../../data/settings/settingsStore'
import { DIAG_DEFAULT_BASE, formatNetDiagReport, runNetDiagnose, SERVER_UNSET_MSG } from '../../update/netDiagReport'
import {
  checkForUpdate,
  installUpdate,
  onDownloadProgress,
  restartForUpdate,
  type DownloadProgress,
  type UpdateInfo,
} from '../../update/updateCommands'
import { downloadPercent, formatMb } from '../../update/updateProgress'
import { useLoadOnMount } from '../kit/useLoadOnMount'
import '../kit/dataSettings.css'
import './update.css'

type UpdateStatus = 'idle' | 'checking' | 'available' | 'upToDate' | 'downloading' | 'done' | 'error'

// The desktop shell installs updates itself on every platform it runs on; the phone shells update
// through their stores.
const INSTALL_SUPPORTED = !IS_MOBILE

const DIAGNOSING = '진단 중... (프록시 해석과 요청 시간 제한 때문에 30초까지 걸릴 수 있습니다)'
const DIAG_FAILED = '진단 실패'

/// Update check, install with progress, restart, and the connection diagnosis with a copyable report.
export function UpdateSettings() {
  const [version, setVersion] = useState('')
  const [status, setStatus] = useState<UpdateStatus>('idle')
  const [info, setInfo] = useState<UpdateInfo | null>(null)
  const [progress, setProgress] = useState<DownloadProgress | null>(null)
  const [error, setError] = useState<string | null>(null)
  const [report, setReport] = useState<string | null>(null)
  const [diagnosing, setDiagnosing] = useState(false)
  const [copied, setCopied] = useState(false)
  const [copyError, setCopyError] = useState<string | null>(null)
  // The guards read these, since a second click can come before React has re-rendered.
  const updateBusy = useRef(false)
  const diagnosingNow = useRef(false)
  const unlistenProgress = useRef<UnlistenFn | null>(null)

  useLoadOnMount(appVersion, setVersion, () => setVersion('?'))
  useEffect(
    () => () => {
      unlistenProgress.current?.()
      unlistenProgress.current = null
    },
    [],
  )

  async function check() {
    if (updateBusy.current) return
    updateBusy.current = true
    try {
      const base = await getServerBase()
      if (!base) {
        setInfo(null)
        setStatus('idle')
        setError(SERVER_UNSET_MSG)
        return
      }
      setStatus('checking')
      setError(null)
      setInfo(null)
      const answer = await checkForUpdate(base)
      setInfo(answer)
      setStatus(answer.available ? 'available' : 'upToDate')
    } catch (failure) {
      setError(errorText(failure))
      setStatus('error')
    } finally {
      updateBusy.current = false
    }
  }

  async function install() {
    if (!info?.available || updateBusy.current) return
    updateBusy.current = true
    try {
      const base = await getServerBase()
      if (!base) {
        setError(SERVER_UNSET_MSG)
        setStatus('error')
        return
      }
      setStatus('downloading')
      setError(null)
      setProgress({ downloaded: 0, total: null })
      // Subscribed before the command goes out, so no progress event is missed.
      unlistenProgress.current = await onDownloadProgress(setProgress)
      await installUpdate(base)
      setStatus('done')
    } catch (failure) {
      setError(errorText(failure))
      setStatus('error')
    } finally {
      unlistenProgress.current?.()
      unlistenProgress.current = null
      updateBusy.current = false
    }
  }

  async function restart() {
    try {
      await restartForUpdate()
    } catch (failure) {
      setError(errorText(failure))
      setStatus('error')
    }
  }

  async function diagnose() {
    if (diagnosingNow.current) return
    diagnosingNow.current = true
    setDiagnosing(true)
    setCopied(false)
    setCopyError(null)
    setReport(DIAGNOSING)
    try {
      const base = (await getServerBase()) || DIAG_DEFAULT_BASE
      setReport(formatNetDiagReport(await runNetDiagnose(base)))
    } catch (failure) {
      setReport(`${DIAG_FAILED}: ${errorText(failure)}`)
    } finally {
      diagnosingNow.current = false
      setDiagnosing(false)
    }
  }

  async function copyReport() {
    if (!report) return
    setCopyError(null)
    try {
      await copyPlainText(report)
    } catch (failure) {
      // Both clipboards refused: say so instead of claiming a copy.
      setCopyError(`복사하지 못했습니다: ${errorText(failure)}`)
      return
    }
    setCopied(true)
  }

  const percent = downloadPercent(progress)
  const checking = status === 'checking'
  const downloading = status === 'downloading'

  return (
    <div className="web-access-section update-section">
      <div className="web-access-title">앱 업데이트</div>
      <div className="web-access-meta">
        현재 버전: <b>{version || '...'}</b>
        {info?.version && !checking && (
          <>
            {' '}
            · 서버 최신: <b>{info.version}</b>
          </>
        )}
      </div>
      {status === 'upToDate' && <div className="web-access-status">✓ 최신 버전을 사용 중입니다.</div>}
      {status === 'available' && info && (
        <div className="update-available">
          <div>
            새 버전 <b>{info.version}</b> 이 있습니다.
            {info.date && <span className="web-access-meta"> ({info.date.slice(0, 10)})</span>}
          </div>
          {INSTALL_SUPPORTED ? (
            <div className="web-access-meta">업데이트를 누르면 다운로드 후 자동으로 설치됩니다.</div>
          ) : (
            <div className="web-access-warn">
              이 플랫폼에서는 자동 업데이트가 지원되지 않습니다. 배포 패키지(deb/AppImage)로 재설치해 주세요.
            </div>
          )}
        </div>
      )}
      {downloading && (
        <div className="update-progress">
          <div className="update-progress-bar">
            <div className="update-progress-fill" style={{ width: `${percent ?? 30}%` }} />
          </div>
          <div className="web-access-meta">
            {percent !== null
              ? `${percent}% (${formatMb(progress?.downloaded) ?? ''} / ${formatMb(progress?.total) ?? ''})`
              : `다운로드 중... ${formatMb(progress?.downloaded) ?? ''}`}
          </div>
        </div>
      )}
      {status === 'done' && (
        <div className="web-access-status">
          <span className="web-dot on" />
          업데이트 설치 완료 — 재시작하면 새 버전이 적용됩니다.
        </div>
      )}
      {error && <div className="web-access-error">{error}</div>}
      <div className="web-access-actions">
        <button type="button" onClick={check} disabled={checking || downloading}>
          {checking ? '확인 중...' : '업데이트 확인'}
        </button>
        {status === 'available' && INSTALL_SUPPORTED && (
          <button type="button" onClick={install}>
            업데이트 설치
          </button>
        )}
        {status === 'done' && (
          <button type="button" onClick={restart}>
            지금 재시작
          </button>
        )}
        <button type="button" onClick={diagnose} disabled={diagnosing} title="프록시·인증서·차단 등 서버 연결 실패 원인을 확인합니다">
          {diagnosing ? '진단 중...' : '연결 진단'}
        </button>
      </div>
      {report && (
        <div className="net-diag">
          <pre className="net-diag-report">{report}</pre>
          {!diagnosing && !report.startsWith(DIAG_FAILED) && (
            <div className="web-access-actions">
              <button type="button" onClick={copyReport}>
                {copied ? '복사됨' : '결과 복사'}
              </button>
              <span className="web-access-meta">복사한 내용을 담당자에게 보내 주세요.</span>
            </div>
          )}
          {copyError && <div className="web-access-error">{copyError}</div>}
        </div>
      )}
    </div>
  )
}
