/// The editor's live-preview switch; open editors follow it through the settings-changed signal.
import { useState } from 'react'
import { dispatchSettingsChanged } from '../../data/settings/settingsEvents'
import { updateAppSettings } from '../../data/settings/settingsStore'
import { errorText } from '../../data/errorText'
import { useSettingsReload } from './useSettingsReload'

export function FeatureSettings() {
  const [livePreview, setLivePreview] = useState(true)
  const [error, setError] = useState('')
  const changedHere = useSettingsReload(
    (settings) => setLivePreview(settings.editor_live_preview !== '0'),
    (failure) => setError(errorText(failure)),
  )

  async function toggle() {
    changedHere()
    const next = !livePreview
    setLivePreview(next)
    setError('')
    try {
      await updateAppSettings({ editor_live_preview: next ? '1' : '0' })
      dispatchSettingsChanged(['editor_live_preview'])
    } catch (failure) {
      setError(errorText(failure))
    }
  }

  return (
    <>
      <div className="task-settings-group-head">에디터</div>
      <div className="task-settings-row">
        <label htmlFor="editor-live-preview" title="끄면 메모 본문이 서식 없이 마크다운 원문 그대로 표시됩니다">
          마크다운 라이브 서식
        </label>
        <label className="task-toggle-switch" title="입력하는 즉시 제목·굵게·이미지 등 서식을 반영해 보여줍니다">
          <input id="editor-live-preview" type="checkbox" checked={livePreview} onChange={() => void toggle()} />
          <span className="task-toggle-track" aria-hidden="true" />
          <span>{livePreview ? '사용' : '사용 안 함'}</span>
        </label>
        {error && <div className="task-settings-error">{error}</div>}
      </div>
      <div className="task-settings-note">
        {'끄면 메모 편집 화면이 마크다운 원문 그대로 표시됩니다 (제목 크기·굵게·이미지 미리보기 등 서식 표시 없음). 저장되는 내용은 동일합니다.'}
      </div>
    </>
  )
}
