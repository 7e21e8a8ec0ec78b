/// The visible height (`--app-height`) and the keyboard mark (`ln-ime-open`) on the root element, so
/// the frame fits above the on-screen keyboard and the tab bar steps aside while typing.
import { useEffect } from 'react'
import { IS_IOS } from '../data/runtime'
import { callBridge } from './nativeBridges'

export const IME_OPEN_CLASS = 'ln-ime-open'
/// A text field that took focus counts as typing this long before a keyboard must have appeared.
export const EDITING_GRACE_MS = 1000
/// A viewport this much shorter than the window means the keyboard covers the rest.
const KEYBOARD_PX = 150

const NOT_TEXT_INPUTS = new Set(['checkbox', 'radio', 'button', 'range', 'file', 'submit', 'color'])

/// True for the fields that raise the keyboard: text areas, text-like inputs and editable elements.
export function expectsKeyboard(element: Element | null): boolean {
  if (!element) return false
  if (element instanceof HTMLTextAreaElement) return true
  if (element instanceof HTMLInputElement) return !NOT_TEXT_INPUTS.has(element.type)
  return element instanceof HTMLElement && element.isContentEditable
}

export function useKeyboardState(): void {
  useEffect(() => {
    const viewport = window.visualViewport
    if (!viewport) return
    const root = document.documentElement
    let referenceWidth = viewport.width
    let referenceHeight = viewport.height
    let editing = false
    let editingTimer: ReturnType<typeof setTimeout> | null = null
    const clearEditing = () => {
      editing = false
      if (editingTimer) clearTimeout(editingTimer)
      editingTimer = null
    }

    const evaluate = () => {
      const { width, height } = viewport
      if (width !== referenceWidth) {
        referenceWidth = width
        referenceHeight = height
      } else if (height > referenceHeight) referenceHeight = height
      root.style.setProperty('--app-height', `${Math.round(height)}px`)
      const ime = callBridge(() => window.lnInsets?.ime?.(), 0)
      const open = ime > 0 || window.innerHeight - height > KEYBOARD_PX || referenceHeight - height > KEYBOARD_PX
      if (open) clearEditing()
      root.classList.toggle(IME_OPEN_CLASS, open || editing)
    }

    let focusTask: ReturnType<typeof setTimeout> | null = null
    const onFocusChange = () => {
      if (focusTask) clearTimeout(focusTask)
      // Deferred one task: on focusout the next element has not taken focus yet.
      focusTask = setTimeout(() => {
        focusTask = null
        clearEditing()
        editing = expectsKeyboard(document.activeElement)
        if (editing) {
          editingTimer = setTimeout(() => {
            editingTimer = null
            editing = false
            evaluate()
          }, EDITING_GRACE_MS)
        }
        evaluate()
      }, 0)
    }
    const onScroll = () => {
      if (window.scrollY === 0) return
      window.scrollTo(0, 0)
      evaluate()
    }

    evaluate()
    viewport.addEventListener('resize', evaluate)
    document.addEventListener('focusin', onFocusChange)
    document.addEventListener('focusout', onFocusChange)
    if (IS_IOS) window.addEventListener('scroll', onScroll)
    return () => {
      viewport.removeEventListener('resize', evaluate)
      document.removeEventListener('focusin', onFocusChange)
      document.removeEventListener('focusout', onFocusChange)
      window.removeEventListener('scroll', onScroll)
      clearEditing()
      if (focusTask) clearTimeout(focusTask)
      root.style.removeProperty('--app-height')
      root.classList.remove(IME_OPEN_CLASS)
    }
  }, [])
}
