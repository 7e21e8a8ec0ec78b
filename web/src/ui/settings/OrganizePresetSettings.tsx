import { Pencil, Trash2 } from 'lucide-react'
import { useState } from 'react'
import { newPresetId, parseOrganizePresets, serializeOrganizePresets, type OrganizePreset } from '../../ai/organizePresets'
import { ORGANIZE_SYSTEM } from '../../ai/organizeSystem'
import { api } from '../../data/api'
import { errorText } from '../../data/errorText'
import { useLoadOnMount } from '../kit/useLoadOnMount'
import { useSavedFlag } from '../kit/useSavedFlag'

/// The preset being written: a new one (`id` null) or the one with that id.
interface Draft {
  id: string | null
  title: string
  instruction: string
}

interface PresetFormProps {
  draft: Draft
  onChange(draft: Draft): void
  onCancel(): void
  onSave(): void
  /// Given while an existing preset is edited: the form stands in place of its row.
  onDelete?: () => void
}

function PresetForm({ draft, onChange, onCancel, onSave, onDelete }: PresetFormProps) {
  const complete = draft.title.trim() !== '' && draft.instruction.trim() !== ''
  return (
    <div className="organize-preset-form">
      <div className="task-settings-row">
        <label htmlFor="organize-preset-title">제목</label>
        <input
          id="organize-preset-title"
          autoFocus
          value={draft.title}
          placeholder="예: 3줄 요약"
          onChange={(event) => onChange({ ...draft, title: event.target.value })}
        />
      </div>
      <div className="task-settings-row">
        <label htmlFor="organize-preset-instruction">지침</label>
        <textarea
          id="organize-preset-instruction"
          rows={5}
          value={draft.instruction}
          placeholder="예: 핵심만 3줄 이내의 목록으로 요약해라"
          onChange={(event) => onChange({ ...draft, instruction: event.target.value })}
        />
      </div>
      <div className="task-settings-actions">
        {onDelete && (
          <button type="button" className="task-settings-reset" title="지침 삭제" aria-label="지침 삭제" onClick={onDelete}>
            <Trash2 size={14} />
          </button>
        )}
        <button type="button" className="organize-preset-cancel" onClick={onCancel}>
          취소
        </button>
        <button type="button" className="task-settings-save" disabled={!complete} onClick={onSave}>
          저장
        </button>
      </div>
    </div>
  )
}

/// The "요약지침" sub-tab: the organiser's built-in instructions and the user's own presets.
export function OrganizePresetSettings() {
  const [presets, setPresets] = useState<OrganizePreset[]>([])
  const [draft, setDraft] = useState<Draft | null>(null)
  const [saved, showSaved] = useSavedFlag()
  const [error, setError] = useState('')
  useLoadOnMount(
    api.getAppSettings,
    (settings) => setPresets(parseOrganizePresets(settings.organize_presets ?? '')),
    (failure) => setError(errorText(failure)),
  )

  async function store(next: OrganizePreset[]): Promise<boolean> {
    setError('')
    try {
      await api.updateAppSettings({ organize_presets: serializeOrganizePresets(next) })
      setPresets(next)
      return true
    } catch (failure) {
      setError(errorText(failure))
      return false
    }
  }

  async function save(current: Draft) {
    const title = current.title.trim()
    const instruction = current.instruction.trim()
    const next =
      current.id === null
        ? [...presets, { id: newPresetId(), title, instruction }]
        : presets.map((preset) => (preset.id === current.id ? { ...preset, title, instruction } : preset))
    if (await store(next)) {
      setDraft(null)
      showSaved()
    }
  }

  async function remove(preset: OrganizePreset) {
    if (!window.confirm(`요약지침 "${preset.title}"을(를) 삭제할까요?`)) return
    if (draft?.id === preset.id) setDraft(null)
    await store(presets.filter((entry) => entry.id !== preset.id))
  }

  const form = (current: Draft, preset?: OrganizePreset) => (
    <PresetForm
      draft={current}
      onChange={setDraft}
      onCancel={() => setDraft(null)}
      onSave={() => void save(current)}
      onDelete={preset && (() => void remove(preset))}
    />
  )

  return (
    <>
      <div className="task-settings-group-head">기본 지침</div>
      <div className="task-settings-note">메모 편집 창의 AI 정리(✨)가 기본으로 사용하는 지침입니다 — 수정할 수 없습니다</div>
      <pre className="organize-preset-default">{ORGANIZE_SYSTEM}</pre>
      <div className="task-settings-group-head">커스텀 지침</div>
      <div className="task-settings-note">지침을 추가하면 AI 정리(✨) 버튼을 눌렀을 때 사용할 지침을 고르는 메뉴가 표시됩니다</div>
      {presets.map((preset) =>
        draft?.id === preset.id ? (
          <div key={preset.id}>{form(draft, preset)}</div>
        ) : (
          <div className="organize-preset-row" key={preset.id}>
            <div className="organize-preset-text">
              <div className="organize-preset-title">{preset.title}</div>
              <div className="organize-preset-instruction">{preset.instruction}</div>
            </div>
            <button type="button" title="지침 수정" aria-label="지침 수정" onClick={() => setDraft({ ...preset })}>
              <Pencil size={14} />
            </button>
            <button type="button" title="지침 삭제" aria-label="지침 삭제" onClick={() => void remove(preset)}>
              <Trash2 size={14} />
            </button>
          </div>
        ),
      )}
      {presets.length === 0 && draft === null && <div className="task-settings-note">추가된 지침이 없습니다</div>}
      {draft?.id === null && form(draft)}
      <div className="task-settings-actions">
        {saved && <span className="task-settings-saved">저장됨</span>}
        {draft === null && (
          <button type="button" className="task-settings-save" onClick={() => setDraft({ id: null, title: '', instruction: '' })}>
            추가
          </button>
        )}
      </div>
      {error && <div className="task-settings-error">{error}</div>}
    </>
  )
}
