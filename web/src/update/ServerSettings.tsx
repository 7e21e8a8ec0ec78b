import { useRef, useState } from 'react'
import { api } from '../data/api'
import { errorText } from '../data/errorText'
import { IS_MOBILE } from '../data/runtime'
import { getServerBase, normalizeServerBase } from '../data/settings/settingsStore'
import { followServerAddress } from '../data/sync/syncEngine'
import { useLoadOnMount } from '../ui/kit/useLoadOnMount'
import { useSavedFlag } from '../ui/kit/useSavedFlag'
import '../ui/kit/dataSettings.css'

/// The maker's server address (`server_url`), shared by sync, updates and feature requests.
export function ServerSettings() {
  const [input, setInput] = useState('')
  const [saving, setSaving] = useState(false)
  const [saved, showSaved] = useSavedFlag()
  const [error, setError] = useState<string | null>(null)
  const savingNow = useRef(false)

  useLoadOnMount(getServerBase, setInput, () => setInput(''))

  async function save() {
    if (savingNow.current) return
    savingNow.current = true
    setSaving(true)
    setError(null)
    try {
      const cleaned = normalizeServerBase(input)
      await api.updateAppSettings({ server_url: cleaned })
      await followServerAddress(cleaned)
      setInput(cleaned)
      showSaved()
    } catch (failure) {
      setError(errorText(failure))
    } finally {
      savingNow.current = false
      setSaving(false)
    }
  }

  return (
    <div className="web-access-section server-section">
      <div className="web-access-title">서버 주소</div>
      <div className="web-access-meta">
        {IS_MOBILE
          ? '동기화 · 기능 요청에 공용으로 사용됩니다. 비워 두면 해당 기능을 쓸 때 서버 설정 안내가 표시됩니다.'
          : '동기화 · 앱 업데이트 · 기능 요청에 공용으로 사용됩니다. 비워 두면 해당 기능을 쓸 때 서버 설정 안내가 표시됩니다.'}
      </div>
      <div className="task-settings-row">
        <label htmlFor="server-url-input">서버 주소</label>
        <input
          id="server-url-input"
          type="text"
          value={input}
          placeholder="https://note.example.com"
          autoCapitalize="off"
          autoCorrect="off"
          spellCheck={false}
          onChange={(event) => setInput(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter' && !event.nativeEvent.isComposing) save()
          }}
        />
      </div>
      {error && <div className="web-access-error">{error}</div>}
      <div className="web-access-actions">
        {saved && <span className="task-settings-saved">저장됨</span>}
        <button type="button" onClick={save} disabled={saving}>
          {saving ? '저장 중...' : '저장'}
        </button>
      </div>
    </div>
  )
}
