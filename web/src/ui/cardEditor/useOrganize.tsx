/// AI organising of the whole memo or of a selection, with the user's presets in a small menu and
/// the result previewed before it replaces anything.
import { useRef, useState } from 'react'
import { api } from '../../data/api'
import { getAppSettings } from '../../data/settings/settingsStore'
import { parseOrganizePresets, type OrganizePreset } from '../../ai/organizePresets'
import { OrganizePreviewModal } from '../aiPreview/OrganizePreviewModal'
import { errorMessage, type EditorAccess } from './editorAccess'
import { FloatingMenu, keepInWindow, type MenuPlace } from './FloatingMenu'
import { capturedRangeProblem, replaceCapturedRange, type CapturedSelection } from './replaceCapturedRange'

const MENU_WIDTH = 240

interface Preview {
  title: string | null
  content: string
  selection: CapturedSelection | null
}

function menuPlace(access: EditorAccess, point: { x: number; y: number } | null, entries: number): MenuPlace {
  const height = 30 * entries + 12
  const given = point && (point.x !== 0 || point.y !== 0) ? point : access.editor.current?.getCursorCoords()
  if (given) return keepInWindow({ left: given.x + 6, top: given.y + 6 }, MENU_WIDTH, height)
  return { left: window.innerWidth - MENU_WIDTH - 16, top: window.innerHeight - height - 16 }
}

export function useOrganize(access: EditorAccess) {
  const [menu, setMenu] = useState<{ place: MenuPlace; presets: OrganizePreset[] } | null>(null)
  const [running, setRunning] = useState(false)
  const [preview, setPreview] = useState<Preview | null>(null)
  const selection = useRef<CapturedSelection | null>(null)
  const busy = useRef(false)

  const run = async (instruction: string) => {
    setMenu(null)
    const captured = selection.current
    const text = captured ? captured.text : access.body()
    if (!text.trim() || busy.current) return
    busy.current = true
    setRunning(true)
    try {
      const result = await api.organizeMeetingNotes(text, instruction, { generateTitle: !captured })
      if (!access.alive()) return
      const title = captured ? null : access.title().trim() || result.title.trim()
      setPreview({ title, content: result.content, selection: captured })
    } catch (error) {
      access.showError(errorMessage(error))
    } finally {
      busy.current = false
      setRunning(false)
    }
  }

  /// Opens the preset menu at the point (or starts at once without presets); a second open closes it.
  const open = async (point: { x: number; y: number } | null, withSelection: boolean) => {
    if (menu) return setMenu(null)
    const picked = withSelection ? access.editor.current?.getSelection() : null
    selection.current = picked && picked.text ? picked : null
    const presets = parseOrganizePresets((await getAppSettings()).organize_presets ?? '')
    if (presets.length === 0) return void run('')
    setMenu({ place: menuPlace(access, point, presets.length + 1), presets })
  }

  const apply = (title: string | null) => {
    if (!preview) return
    setPreview(null)
    if (preview.selection) {
      const body = access.body()
      const next = replaceCapturedRange(body, preview.selection, preview.content)
      if (next === null) return access.showError(capturedRangeProblem(body, preview.selection))
      selection.current = null
      access.setBody(next)
    } else {
      access.setTitle(title?.trim() || preview.title || access.title())
      access.setBody(preview.content)
    }
    void access.saveNow()
  }

  const elements = (
    <>
      {menu && (
        <FloatingMenu className="board-organize-menu" place={menu.place} layer={access.layer()} onClose={() => setMenu(null)}>
          <button type="button" title="기본 지침으로 정리" onClick={() => void run('')}>
            기본 지침
          </button>
          {menu.presets.map((preset) => (
            <button key={preset.id} type="button" title={preset.instruction} onClick={() => void run(preset.instruction)}>
              {preset.title}
            </button>
          ))}
        </FloatingMenu>
      )}
      {preview && (
        <OrganizePreviewModal initialTitle={preview.title} content={preview.content} onApply={apply} onClose={() => setPreview(null)} container={access.layer()} />
      )}
    </>
  )

  return { running, open, elements }
}
