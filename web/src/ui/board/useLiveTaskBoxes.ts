/// Makes the task boxes of a memo's rendered markdown tickable, through props for the element that
/// holds the markdown (the card's content box itself, whose styles look at its direct children).
import { useLayoutEffect, useRef, type MouseEvent, type PointerEvent } from 'react'

const isTaskBox = (target: EventTarget) => target instanceof HTMLInputElement && target.type === 'checkbox'

// A rendered box comes from a task line's "[ ]" or "[x]", or from an input written as HTML; a text
// without either has none to look for.
const MAY_HOLD_BOXES = /\[[ xX]\]|<input/i

/// Props for the holder; without boxes to tick (`live` false, or a text that holds none) there are
/// none, so the holder takes no handlers. A click on a box asks for its number in the text.
export function useLiveTaskBoxes(live: boolean, content: string, onToggleTask: (index: number) => void) {
  const ref = useRef<HTMLDivElement>(null)
  const active = live && MAY_HOLD_BOXES.test(content)
  const boxes = () => [...(ref.current?.querySelectorAll<HTMLInputElement>('input[type="checkbox"]') ?? [])]
  // The renderer draws the boxes disabled, and a disabled box takes no clicks.
  useLayoutEffect(() => {
    if (active) boxes().forEach((box) => (box.disabled = false))
  }, [active, content])
  if (!active) return {}
  return {
    ref,
    onClick(event: MouseEvent) {
      if (!isTaskBox(event.target)) return
      // The box shows its new state once the saved content comes back.
      event.preventDefault()
      onToggleTask(boxes().indexOf(event.target as HTMLInputElement))
    },
    onPointerDown(event: PointerEvent) {
      // Ticking a box must not start a card drag.
      if (isTaskBox(event.target)) event.stopPropagation()
    },
  }
}
