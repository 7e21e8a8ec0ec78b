/// Tab in a phone text area types a tab character instead of moving the focus.
import type { KeyboardEvent } from 'react'

/// On Tab without Shift: replaces the selection with a tab, puts the cursor after it and hands the
/// new value to the setter. Other keys pass untouched.
export function insertTabOnKey(event: KeyboardEvent<HTMLTextAreaElement>, setValue: (value: string) => void): void {
  if (event.key !== 'Tab' || event.shiftKey) return
  event.preventDefault()
  const area = event.currentTarget
  const { selectionStart: start, selectionEnd: end, value } = area
  const next = `${value.slice(0, start)}\t${value.slice(end)}`
  area.value = next
  area.selectionStart = area.selectionEnd = start + 1
  setValue(next)
}
