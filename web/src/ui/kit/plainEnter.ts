/// Enter without Shift, outside an input method's composition, as an action instead of a line break.
import type { KeyboardEvent } from 'react'

/// A keydown handler for a text area that runs the action on a plain Enter; other keys pass.
export function onPlainEnter(action: (area: HTMLTextAreaElement) => void) {
  return (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== 'Enter' || event.shiftKey || event.nativeEvent.isComposing) return
    event.preventDefault()
    action(event.currentTarget)
  }
}
