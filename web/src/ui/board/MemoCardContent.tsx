/// A memo's content on its card: markdown whose task boxes can be ticked.
import { useLayoutEffect, useRef, type MouseEvent } from 'react'
import { preserveBlankLines } from '../../data/textHelpers'
import { Markdown } from '../markdown/Markdown'

const isTaskBox = (target: EventTarget) => target instanceof HTMLInputElement && target.type === 'checkbox'

/// A memo rendered as markdown with its task boxes live; a click asks for the box's number in the text.
export function MemoCardContent({ content, onToggleTask }: { content: string; onToggleTask(index: number): void }) {
  const body = useRef<HTMLDivElement>(null)
  const boxes = () => [...(body.current?.querySelectorAll<HTMLInputElement>('input[type="checkbox"]') ?? [])]
  // The renderer draws the boxes disabled, and a disabled box takes no clicks.
  useLayoutEffect(() => boxes().forEach((box) => (box.disabled = false)), [content])
  const onClick = (event: MouseEvent) => {
    if (!isTaskBox(event.target)) return
    // The box shows its new state once the saved content comes back.
    event.preventDefault()
    onToggleTask(boxes().indexOf(event.target as HTMLInputElement))
  }
  return (
    <div
      ref={body}
      onClick={onClick}
      onPointerDown={(event) => {
        // Ticking a box must not start a card drag.
        if (isTaskBox(event.target)) event.stopPropagation()
      }}
    >
      <Markdown text={preserveBlankLines(content)} taskLinks />
    </div>
  )
}
