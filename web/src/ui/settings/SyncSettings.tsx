import { useEffect, useState } from 'react'
import { api } from '../../data/api'
import { IS_MOBILE } from '../../data/runtime'
import { onSettingsChanged } from '../../data/settings/settingsEvents'
import { getServerBase } from '../../data/settings/settingsStore'
import { accountExists, deleteAccount, getChanges, health, SyncAuthError } from '../../data/sync/syncClient'
import { clearSyncState, onSyncStatus, startSync, stopSync, syncNow } from '../../data/sync/syncEngine'
import { deriveKeys, exportKeys, importKeys, type SyncKeys } from '../../data/sync/syncKeys'
import type { SyncStatus } from '../../data/sync/syncStatus'
import { SettingsTextField } from './SettingsTextField'
import { authLockKey, clearAuthFail, lockMessage, lockRemainingMs, recordAuthFail, toErrorMessage } from './syncAuthLock'
import '../kit/dataSettings.css'

export const CHANNEL_LABEL: Record<SyncStatus['channel'], string> = {
  sse: '실시간 연결됨',
  poll: '주기 확인 중',
  offline: '오프라인',
}

const CLOCK_WARN_MS = 120000
const NO_SERVER = '서버 설정에서 서버 주소를 입력하세요'

function clockTime(ms: number | null): string {
  if (ms === null) return '-'
  const date = new Date(ms)
  return [date.getHours(), date.getMinutes(), date.getSeconds()].map((n) => String(n).padStart(2, '0')).join(':')
}

function ForgetWarning() {
  return <div className="web-access-warn">아이디와 패스키를 잊으면 복구가 불가능합니다.</div>
}

/// "기기 간 동기화": switches the end-to-end encrypted sync on with a sync id and passkey, shows the
/// engine's status, and disconnects or deletes the account's server data.
export function SyncSettings() {
  const [syncId, setSyncId] = useState('')
  const [passkey, setPasskey] = useState('')
  const [on, setOn] = useState(false)
  const [busy, setBusy] = useState(false)
  const [error, setError] = useState<string | null>(null)
  const [status, setStatusView] = useState<SyncStatus | null>(null)
  const [pendingKeys, setPendingKeys] = useState<SyncKeys | null>(null)
  const [confirmDelete, setConfirmDelete] = useState(false)
  const [deleting, setDeleting] = useState(false)

  useEffect(() => {
    let live = true
    const read = () =>
      api.getAppSettings().then(
        (settings) => {
          if (!live) return
          setSyncId(settings.sync_id)
          setOn(settings.sync_enabled === '1')
        },
        (failure: unknown) => live && setError(toErrorMessage(failure)),
      )
    void read()
    const stopSettings = onSettingsChanged(() => void read())
    const stopStatus = onSyncStatus(setStatusView)
    return () => {
      live = false
      stopSettings()
      stopStatus()
    }
  }, [])

  async function enable(keys: SyncKeys, address: string, id: string) {
    // A wrong passkey fails here, before anything is stored.
    await getChanges({ baseUrl: address, keys }, 0)
    const stored = await api.getAppSettings()
    if (stored.sync_id !== id || stored.sync_server_url !== address) await clearSyncState()
    await api.updateAppSettings({ sync_server_url: address, sync_id: id, sync_keys: exportKeys(keys), sync_enabled: '1' })
    setPasskey('')
    setOn(true)
    await startSync()
  }

  async function connect() {
    const id = syncId.trim()
    if (!id) return setError('아이디를 입력해주세요')
    if (!passkey) return setError('패스키를 입력해주세요')
    setBusy(true)
    setError(null)
    let lockKey: string | null = null
    try {
      const address = await getServerBase()
      if (!address) return setError(NO_SERVER)
      lockKey = authLockKey(address, id)
      const left = lockRemainingMs(lockKey, Date.now())
      if (left > 0) return setError(lockMessage(left))
      if (!(await health(address))) return setError('동기화 서버에 연결할 수 없습니다. 잠시 후 다시 시도해주세요.')
      const keys = await deriveKeys(id, passkey)
      if (!(await accountExists(address, keys.accountId))) return setPendingKeys(keys)
      await enable(keys, address, id)
      clearAuthFail(lockKey)
    } catch (failure) {
      const blocked = failure instanceof SyncAuthError && lockKey !== null ? recordAuthFail(lockKey, Date.now()) : 0
      setError(blocked > 0 ? lockMessage(blocked) : toErrorMessage(failure))
    } finally {
      setBusy(false)
    }
  }

  async function register() {
    const keys = pendingKeys
    setPendingKeys(null)
    if (!keys) return
    setBusy(true)
    setError(null)
    try {
      const address = await getServerBase()
      if (!address) return setError(NO_SERVER)
      await enable(keys, address, syncId.trim())
    } catch (failure) {
      setError(toErrorMessage(failure))
    } finally {
      setBusy(false)
    }
  }

  // After the engine stopped: the keys go, the id stays, and a new connection starts from nothing.
  async function forgetConnection() {
    await api.updateAppSettings({ sync_enabled: '0', sync_keys: '' })
    await clearSyncState()
    setOn(false)
  }

  async function disconnect() {
    try {
      await stopSync()
      await forgetConnection()
      setError(null)
    } catch (failure) {
      setError(toErrorMessage(failure))
    }
  }

  async function deleteServerData() {
    setDeleting(true)
    try {
      const settings = await api.getAppSettings()
      const keys = importKeys(settings.sync_keys)
      if (!keys || !settings.sync_server_url.trim()) throw new Error('동기화 연결 정보를 찾을 수 없습니다.')
      await stopSync()
      await deleteAccount({ baseUrl: settings.sync_server_url.trim(), keys })
      await forgetConnection()
      setConfirmDelete(false)
    } catch (failure) {
      setError(toErrorMessage(failure))
      setConfirmDelete(false)
      const settings = await api.getAppSettings().catch(() => null)
      if (settings?.sync_enabled === '1') await startSync()
    } finally {
      setDeleting(false)
    }
  }

  const skew = status?.clockSkewMs ?? 0
  const shownError = error ?? status?.error ?? null

  return (
    <div className="web-access-section sync-section">
      <div className="web-access-title">기기 간 동기화</div>
      <div className="web-access-meta">
        아이디와 패스키를 입력하면 자동으로 동기화를 시작합니다.
        <br />
        서버에는 아이디와 패스키로 암호화된 파일만 저장되며 내용을 볼 수 없습니다.
      </div>
      <ForgetWarning />
      {!on ? (
        <>
          <SettingsTextField id="sync-id" label="아이디" value={syncId} onChange={setSyncId} />
          <SettingsTextField
            id="sync-passkey"
            label="패스키"
            password
            value={passkey}
            onChange={setPasskey}
            onEnter={() => {
              if (!busy) void connect()
            }}
          />
          <div className="web-access-actions">
            <button type="button" disabled={busy} onClick={() => void connect()}>
              {busy ? '연결 중...' : '동기화 시작'}
            </button>
          </div>
        </>
      ) : (
        <>
          <div className="web-access-status" data-testid="sync-status">
            <span className={status?.channel === 'offline' ? 'web-dot' : 'web-dot on'} />
            <span>
              <strong>{syncId}</strong> · {CHANNEL_LABEL[status?.channel ?? 'offline']}
              {status?.syncing && ' · 동기화 중...'}
              {(status?.pendingCount ?? 0) > 0 && ` (남은 ${status?.pendingCount}건)`}
            </span>
          </div>
          <div className="web-access-meta">마지막 동기화: {clockTime(status?.lastSyncMs ?? null)}</div>
          {Math.abs(skew) > CLOCK_WARN_MS && (
            <div className="web-access-warn">
              {`이 ${IS_MOBILE ? '기기' : '컴퓨터'}의 시계가 서버와 ${Math.round(Math.abs(skew) / 60000)}분 이상 차이납니다. 시계가 틀리면 최신 판정이 어긋날 수 있습니다.`}
            </div>
          )}
          <div className="web-access-actions">
            <button type="button" disabled={status?.syncing ?? false} onClick={() => syncNow()}>
              지금 동기화
            </button>
            <button type="button" onClick={() => void disconnect()}>
              연결 해제
            </button>
            <button type="button" className="danger" onClick={() => setConfirmDelete(true)}>
              서버 데이터 삭제
            </button>
          </div>
        </>
      )}
      {shownError && <div className="web-access-error">{shownError}</div>}
      {confirmDelete && (
        <div className="sync-confirm-overlay" onClick={() => !deleting && setConfirmDelete(false)}>
          <div className="task-modal sync-confirm-modal" role="dialog" aria-label="서버 데이터 삭제" onClick={(event) => event.stopPropagation()}>
            <h3>서버 데이터 삭제</h3>
            <div className="sync-confirm-text">
              서버에 저장된 <strong>{syncId}</strong> 계정의 동기화 데이터를 모두 삭제합니다.
              <br />
              이 기기의 메모는 그대로 남지만, 동기화 연결이 해제됩니다.
            </div>
            <div className="web-access-warn">
              다른 기기에서 동기화가 켜져 있으면 먼저 꺼주세요 — 남은 기기의 데이터가 다시 서버에 올라갈 수 있습니다.
            </div>
            <div className="web-access-actions">
              <button type="button" className="danger" disabled={deleting} onClick={() => void deleteServerData()}>
                {deleting ? '삭제 중...' : '삭제'}
              </button>
              <button type="button" disabled={deleting} onClick={() => setConfirmDelete(false)}>
                취소
              </button>
            </div>
          </div>
        </div>
      )}
      {pendingKeys && (
        <div className="sync-confirm-overlay" onClick={() => setPendingKeys(null)}>
          <div className="task-modal sync-confirm-modal" role="dialog" aria-label="새 아이디 등록" onClick={(event) => event.stopPropagation()}>
            <h3>새 아이디 등록</h3>
            <div className="sync-confirm-text">
              <strong>{syncId.trim()}</strong> 은(는) 등록되지 않은 아이디입니다.
              <br />
              새로운 아이디로 등록하시겠습니까?
            </div>
            <ForgetWarning />
            <div className="web-access-actions">
              <button type="button" onClick={() => void register()}>
                등록
              </button>
              <button type="button" onClick={() => setPendingKeys(null)}>
                취소
              </button>
            </div>
          </div>
        </div>
      )}
    </div>
  )
}
