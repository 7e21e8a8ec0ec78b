import { useState } from 'react'
import { openDialog } from '../../host/dialog'
import { pauseVaultFollowers } from '../../data/ports/vaultFollowers'
import { errorText } from '../../data/errorText'
import { api } from '../../data/api'
import {
  vaultChangeLocation,
  vaultInspectPath,
  vaultLocationInfo,
  vaultOpenFolder,
  type VaultInspection,
  type VaultLocation,
} from '../../data/vaultBridge'
import { useLoadOnMount } from '../kit/useLoadOnMount'
import '../kit/dataSettings.css'

type ChangeMode = 'move' | 'switch'

interface Confirmation {
  target: VaultInspection
  mode: ChangeMode
}

type Screening = { notice: string } | { error: string } | { target: VaultInspection }

// The first rule that applies decides: a folder can be both the current one and overlapping it.
function screenInspection(inspection: VaultInspection): Screening {
  if (inspection.same_as_current) return { notice: '이미 사용 중인 위치입니다.' }
  if (inspection.overlaps_current) return { error: '현재 저장 폴더와 겹치는 경로는 사용할 수 없습니다.' }
  if (!inspection.writable) return { error: '선택한 위치에 쓰기 권한이 없습니다.' }
  if (!inspection.empty && !inspection.is_orvane_vault) return { error: '빈 폴더 또는 기존 Orvane Note 저장 폴더만 선택할 수 있습니다.' }
  return { target: inspection }
}

function confirmationLines({ target, mode }: Confirmation): [string, string] {
  if (mode === 'move') return ['현재 노트 전체를 아래 위치로 복사한 뒤 사용합니다.', '기존 위치의 파일은 백업으로 남습니다.']
  if (target.is_orvane_vault) {
    return [
      `아래 폴더의 노트 ${target.note_count}개로 전환합니다.`,
      '현재 노트 목록은 이 폴더의 내용으로 대체되며, 기존 위치의 파일은 그대로 남습니다.',
    ]
  }
  return ['아래 위치에서 빈 상태로 새로 시작합니다.', '현재 노트는 앱에서 더 이상 보이지 않지만, 기존 위치의 파일은 그대로 남습니다.']
}

/// The "저장소 변경" tab: where the notes folder is, and moving or switching it (which restarts the app).
export function VaultSettings() {
  const [location, setLocation] = useState<VaultLocation | null>(null)
  const [target, setTarget] = useState<VaultInspection | null>(null)
  const [notice, setNotice] = useState<string | null>(null)
  const [error, setError] = useState<string | null>(null)
  const [confirmation, setConfirmation] = useState<Confirmation | null>(null)
  const [busy, setBusy] = useState(false)

  useLoadOnMount(vaultLocationInfo, setLocation, (failure) => setError(errorText(failure)))

  async function inspect(path: string) {
    setError(null)
    setNotice(null)
    setTarget(null)
    try {
      const screening = screenInspection(await vaultInspectPath(path))
      if ('notice' in screening) setNotice(screening.notice)
      else if ('error' in screening) setError(screening.error)
      else setTarget(screening.target)
    } catch (failure) {
      setError(errorText(failure))
    }
  }

  async function pick() {
    try {
      const chosen = await openDialog({ directory: true, title: '새 저장 폴더 선택' })
      if (typeof chosen === 'string') await inspect(chosen)
    } catch (failure) {
      setError(errorText(failure))
    }
  }

  async function openFolder() {
    try {
      await vaultOpenFolder()
    } catch (failure) {
      setError(errorText(failure))
    }
  }

  async function chooseMode(mode: ChangeMode) {
    if (!target) return
    if (mode === 'switch') {
      try {
        const settings = await api.getAppSettings()
        if (settings.sync_enabled === '1') {
          setError('다른 저장 폴더로 전환하려면 먼저 동기화 탭에서 연결을 해제해주세요.')
          return
        }
      } catch (failure) {
        setError(errorText(failure))
        return
      }
    }
    setConfirmation({ target, mode })
  }

  async function change() {
    if (!confirmation || busy) return
    setBusy(true)
    setError(null)
    let resume: (() => Promise<void>) | null = null
    try {
      resume = await pauseVaultFollowers()
      // On success the shell restarts the application and this call never answers.
      await vaultChangeLocation(confirmation.target.path, confirmation.mode)
    } catch (failure) {
      // Nothing changed: the notes stay where they were, so the watch and sync carry on there.
      await resume?.()
      setBusy(false)
      setConfirmation(null)
      setError(errorText(failure))
    }
  }

  return (
    <div className="web-access-section vault-section">
      <div className="web-access-title">노트 저장 위치</div>
      <div className="web-access-meta">
        {'노트와 첨부 파일이 저장되는 폴더입니다. 위치를 변경하면 앱이 다시 시작됩니다. 앱 설정(AI 키·동기화 등)은 저장 폴더와 별도로 보관되어 그대로 유지됩니다.'}
      </div>
      <div className="task-settings-row vault-path-row">
        <label>현재 위치</label>
        <code className="vault-path">{location ? location.path : '...'}</code>
      </div>
      <div className="web-access-actions">
        <button type="button" onClick={pick}>
          폴더 선택...
        </button>
        {location && (
          <button type="button" onClick={openFolder}>
            저장소 열기
          </button>
        )}
        {location && !location.is_default && (
          <button type="button" onClick={() => inspect(location.default_path)}>
            기본 위치로 복원
          </button>
        )}
      </div>
      {notice && <div className="web-access-meta">{notice}</div>}
      {error && <div className="web-access-error">{error}</div>}
      {target && (
        <div className="vault-target">
          <div className="task-settings-row vault-path-row">
            <label>선택한 위치</label>
            <code className="vault-path">{target.path}</code>
          </div>
          {target.is_orvane_vault ? (
            <>
              <div className="web-access-meta">
                기존 Orvane Note 저장 폴더입니다 (노트 {target.note_count}개). 전환하면 현재 노트 목록이 이 폴더의 내용으로 대체됩니다.
              </div>
              <div className="web-access-actions">
                <button type="button" onClick={() => chooseMode('switch')}>
                  이 폴더로 전환
                </button>
              </div>
            </>
          ) : (
            <>
              <div className="web-access-meta">빈 폴더입니다. 현재 노트를 이 위치로 옮기거나, 빈 상태로 새로 시작할 수 있습니다.</div>
              <div className="web-access-actions">
                <button type="button" onClick={() => chooseMode('move')}>
                  현재 노트를 이 위치로 이전
                </button>
                <button type="button" onClick={() => chooseMode('switch')}>
                  빈 상태로 새로 시작
                </button>
              </div>
            </>
          )}
        </div>
      )}
      {confirmation && (
        <div className="sync-confirm-overlay" onClick={() => !busy && setConfirmation(null)}>
          <div className="task-modal sync-confirm-modal" role="dialog" aria-label="저장 위치 변경" onClick={(event) => event.stopPropagation()}>
            <h3>저장 위치 변경</h3>
            {busy ? (
              <div className="sync-confirm-text">변경 중... 잠시 후 앱이 다시 시작됩니다.</div>
            ) : (
              <>
                <div className="sync-confirm-text">
                  {confirmationLines(confirmation).map((line) => (
                    <div key={line}>{line}</div>
                  ))}
                </div>
                <code className="vault-path">{confirmation.target.path}</code>
                <div className="web-access-meta">변경 후 앱이 자동으로 다시 시작됩니다.</div>
                <div className="web-access-actions">
                  <button type="button" onClick={change}>
                    변경
                  </button>
                  <button type="button" onClick={() => setConfirmation(null)}>
                    취소
                  </button>
                </div>
              </>
            )}
          </div>
        </div>
      )}
    </div>
  )
}
