/// The phone memo's AI actions: a todo card generated from the memo and linked to it, and the memo
/// organised (with a preset picked in an action sheet), each previewed before it applies.
import { useRef, useState } from 'react'
import { api, type ItemObject } from '../data/api'
import { serializeChecklist } from '../data/checklist'
import { parseOrganizePresets, type OrganizePreset } from '../ai/organizePresets'
import { OrganizePreviewModal } from '../ui/aiPreview/OrganizePreviewModal'
import { useTodoGenPreview } from '../ui/cardEditor/useTodoGenPreview'

export interface NoteAiHost {
  card(): ItemObject | null
  title(): string
  content(): string
  /// Takes the organised title and content and stores them at once.
  applyOrganized(title: string, content: string): void
  openItem(itemId: number): void
  onError(error: unknown): void
}

export function useNoteAi(host: NoteAiHost) {
  const latest = useRef(host)
  latest.current = host
  const [presets, setPresets] = useState<OrganizePreset[] | null>(null)
  const [organizing, setOrganizing] = useState(false)
  const busy = useRef(false)
  const [organized, setOrganized] = useState<{ title: string; content: string } | null>(null)

  const todoPreview = useTodoGenPreview({
    container: () => null,
    apply: (title, items) => void createTodoCard(title, items),
  })

  const createTodoCard = async (title: string, items: string[]) => {
    const card = latest.current.card()
    if (!card) return
    try {
      const content = serializeChecklist(items.map((text) => ({ checked: false, text })))
      const created = await api.createProjectItem(card.project_id, { kind: 'todo', title, content })
      await api.addProjectDep(created.id, card.id)
      latest.current.openItem(created.id)
    } catch (error) {
      latest.current.onError(error)
    }
  }

  const generateTodos = () => {
    const content = latest.current.content()
    if (content.trim()) void todoPreview.start(content, true)
  }

  const organize = async (instruction: string) => {
    setPresets(null)
    const content = latest.current.content()
    if (!content.trim() || busy.current) return
    busy.current = true
    setOrganizing(true)
    try {
      const result = await api.organizeMeetingNotes(content, instruction || undefined, { generateTitle: true })
      setOrganized({ title: latest.current.title().trim() || result.title.trim(), content: result.content })
    } catch (error) {
      latest.current.onError(error)
    } finally {
      busy.current = false
      setOrganizing(false)
    }
  }

  /// Organises at once without presets; with presets, the sheet asks which instruction to follow.
  const startOrganize = async () => {
    if (busy.current) return
    try {
      const found = parseOrganizePresets((await api.getAppSettings()).organize_presets ?? '')
      if (found.length === 0) await organize('')
      else setPresets(found)
    } catch (error) {
      latest.current.onError(error)
    }
  }

  const elements = (
    <>
      {presets && (
        <>
          <div className="mobile-menu-backdrop" onClick={() => setPresets(null)} />
          <div className="mobile-action-sheet" role="dialog" aria-label="요약지침 선택">
            <div>요약지침 선택</div>
            <button type="button" onClick={() => void organize('')}>
              기본 지침
            </button>
            {presets.map((preset) => (
              <button key={preset.id} type="button" onClick={() => void organize(preset.instruction)}>
                {preset.title}
              </button>
            ))}
          </div>
        </>
      )}
      {organized && (
        <OrganizePreviewModal
          initialTitle={organized.title}
          content={organized.content}
          onApply={(title) => {
            setOrganized(null)
            latest.current.applyOrganized(title?.trim() || organized.title, organized.content)
          }}
          onClose={() => setOrganized(null)}
        />
      )}
      {todoPreview.elements}
    </>
  )

  return { organizing, generateTodos, startOrganize: () => void startOrganize(), elements }
}
