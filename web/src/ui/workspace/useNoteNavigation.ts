/// Back and forward between opened notes: Alt+Left/Right and the mouse's back and forward buttons.
/// The web view's own history never moves.
import { useEffect, useRef } from 'react'
import { useCommandKeys } from '../commands/useCommandKeys'
import { NOTE_HISTORY_COMMANDS } from '../commands/workspaceCommands'
import { stepNoteHistory, type NoteNavigationContext } from './stepNoteHistory'

const BACK_BUTTON = 3
const FORWARD_BUTTON = 4

export function useNoteNavigation(context: NoteNavigationContext): void {
  // In the capture phase, ahead of the editors' own Alt+arrow keys.
  useCommandKeys(NOTE_HISTORY_COMMANDS, context, { capture: true })
  const latest = useRef(context)
  latest.current = context
  useEffect(() => {
    const onMouseUp = (event: MouseEvent) => {
      if (event.button !== BACK_BUTTON && event.button !== FORWARD_BUTTON) return
      event.preventDefault()
      stepNoteHistory(latest.current, event.button === BACK_BUTTON ? 'back' : 'forward')
    }
    const onAuxClick = (event: MouseEvent) => {
      if (event.button === BACK_BUTTON || event.button === FORWARD_BUTTON) event.preventDefault()
    }
    window.addEventListener('mouseup', onMouseUp)
    window.addEventListener('auxclick', onAuxClick)
    return () => {
      window.removeEventListener('mouseup', onMouseUp)
      window.removeEventListener('auxclick', onAuxClick)
    }
  }, [])
}
