/// The infographic conversion of a memo from its editor: the dialog, the numbered conversion whose
/// late results are dropped, and saving or inserting the generated image.
import { useRef, useState } from 'react'
import { infographicTitle, runInfographicConversion, type SaveStatus } from '../../ai/infographic/infographicConversion'
import type { GeneratedImage, Orientation } from '../../ai/infographic/infographicImage'
import { noteImageFileName } from '../../data/attachments/exportNames'
import { ImageGenPreviewModal } from '../aiPreview/ImageGenPreviewModal'
import { writeBlobToUserPath } from '../imageExport/saveImageFile'
import { errorMessage, type EditorAccess } from './editorAccess'
import { ATTACH_IMG_W } from './editorGeometry'

export interface ImageMemoCallbacks {
  /// A memo next to the source card holding the markdown; null when none was made.
  createMemo?(sourceId: number, title: string, markdown: string): Promise<{ id: number } | null>
  linkMemo?(sourceId: number, memoId: number): Promise<boolean>
}

interface InfographicState {
  started: boolean
  result: GeneratedImage | null
  error: string | null
  saveStatus: SaveStatus
  name: string
}

const FRESH: InfographicState = { started: false, result: null, error: null, saveStatus: 'idle', name: '' }

export function useInfographic(access: EditorAccess, callbacks: () => ImageMemoCallbacks) {
  const [state, setState] = useState<InfographicState | null>(null)
  const [busy, setBusy] = useState(false)
  const request = useRef(0)
  const running = useRef(false)
  const locked = useRef(false)

  const open = () => {
    if (!access.body().trim() || running.current) return
    setState(FRESH)
  }

  const generate = async (orientation: Orientation, instructions: string) => {
    const body = access.body()
    if (!body.trim() || !instructions.trim() || running.current) return
    const mine = ++request.current
    const title = access.title()
    running.current = true
    setState({ ...FRESH, started: true, name: infographicTitle(title) })
    const { createMemo, linkMemo } = callbacks()
    try {
      const outcome = await runInfographicConversion({
        sourceId: access.item().id,
        title,
        content: body,
        orientation,
        instructions,
        displayWidth: ATTACH_IMG_W,
        isCurrent: () => mine === request.current,
        onGenerated: (result) => {
          locked.current = true
          setBusy(true)
          setState((current) => current && { ...current, result, saveStatus: 'saving' })
        },
        createMemo: createMemo ?? (async () => null),
        linkMemo: linkMemo ?? (async () => false),
      })
      if (outcome && mine === request.current) {
        setState((current) => current && { ...current, result: outcome.result, saveStatus: outcome.saveStatus, error: outcome.error })
      }
    } finally {
      running.current = false
      locked.current = false
      setBusy(false)
    }
  }

  const close = () => {
    if (locked.current) return
    request.current++
    setState(null)
  }

  const savePng = async () => {
    if (!state?.result) return
    try {
      if ((await writeBlobToUserPath(state.result.blob, noteImageFileName(state.name), 'PNG 이미지')) === 'cancelled') return
      close()
    } catch (error) {
      setState((current) => current && { ...current, error: `저장 실패: ${errorMessage(error)}` })
    }
  }

  const insert = () => {
    if (!state?.result) return
    access.uploadImage(new File([state.result.blob], noteImageFileName(state.name), { type: 'image/png' }))
    close()
  }

  const elements = state && (
    <ImageGenPreviewModal
      dataUri={state.result ? `data:image/png;base64,${state.result.base64}` : null}
      error={state.error}
      started={state.started}
      busy={busy}
      saveStatus={state.saveStatus}
      onGenerate={(orientation, instructions) => void generate(orientation, instructions)}
      onSavePng={() => void savePng()}
      onInsert={insert}
      onClose={close}
      container={access.layer()}
    />
  )
  return { open, elements }
}
