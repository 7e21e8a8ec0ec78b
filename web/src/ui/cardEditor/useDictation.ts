/// Dictation into a memo: finished text goes in at the cursor, the interim text shows as a ghost
/// there, and the voice button carries the level.
import { useEffect, useRef, type RefObject } from 'react'
import { isSttConfigured } from '../../voice/sttConfig'
import { useVoiceMemo } from '../../voice/useVoiceMemo'
import { LISTENING_TEXT } from '../../voice/VoiceMemoModal'
import type { MarkdownEditorHandle } from '../editor/MarkdownEditor'

export const DICTATION_NEEDS_KEY = '음성 입력을 쓰려면 설정 > AI 설정 탭의 "음성" 그룹에 OpenAI API 키를 등록하세요'

interface DictationDeps {
  editor: RefObject<MarkdownEditorHandle | null>
  /// Takes a finished piece when the markdown editor is not there to insert it.
  appendPiece(piece: string): void
  showError(text: string): void
  showNotice(text: string): void
}

export function useDictation(deps: DictationDeps) {
  const latest = useRef(deps)
  latest.current = deps
  const button = useRef<HTMLButtonElement>(null)
  const voice = useVoiceMemo({
    onFinal(piece) {
      const editor = latest.current.editor.current
      if (editor) editor.insertTranscript(piece)
      else latest.current.appendPiece(piece)
    },
    // Ten times a second: set on the button directly rather than rendered.
    onLevel(level, voiced) {
      button.current?.style.setProperty('--voice-level', String(level))
      button.current?.classList.toggle('voiced', voiced)
    },
  })

  const ghost = voice.listening ? voice.interim || LISTENING_TEXT : ''
  useEffect(() => latest.current.editor.current?.setVoiceGhost(ghost), [ghost])
  useEffect(() => {
    if (voice.error) latest.current.showError(voice.error)
  }, [voice.error])

  const press = async () => {
    if (voice.listening) return voice.stop()
    if (!(await isSttConfigured().catch(() => false))) return latest.current.showNotice(DICTATION_NEEDS_KEY)
    voice.start()
  }
  return { listening: voice.listening, button, press }
}
