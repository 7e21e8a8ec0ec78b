import { Check } from 'lucide-react'
import { useEffect, useRef, useState, type MouseEvent } from 'react'
import { describeElement, resolveUiPath } from './uiRegistry'

/// Height of the name label over the highlighted box, in pixels.
export const LABEL_HEIGHT = 26
// The label's widest extent, kept inside the window.
const LABEL_ROOM = 300
const WINDOW_MARGIN = 8

export interface UiInspectorOverlayProps {
  /// A click on a named area: its path of names.
  onPick(label: string): void
  onDone(): void
  onCancel(): void
}

interface Highlight {
  box: { left: number; top: number; width: number; height: number; bottom: number }
  label: string
}

/// Names the screen area under the pointer: the page stays visible under a transparent layer that
/// takes every click, highlights the innermost registered area and hands its path of names on.
export function UiInspectorOverlay({ onPick, onDone, onCancel }: UiInspectorOverlayProps) {
  const overlay = useRef<HTMLDivElement>(null)
  const pointer = useRef<{ x: number; y: number } | null>(null)
  const frame = useRef<number | null>(null)
  const [highlight, setHighlight] = useState<Highlight | null>(null)
  const [lastInserted, setLastInserted] = useState<string | null>(null)
  const latestCancel = useRef(onCancel)
  latestCancel.current = onCancel

  const resolve = () => {
    const at = pointer.current
    if (!at) return
    const layer = overlay.current
    const target = document.elementsFromPoint(at.x, at.y).find((element) => !layer?.contains(element))
    const chain: Element[] = []
    for (let element = target ?? null; element; element = element.parentElement) chain.push(element)
    const path = resolveUiPath(chain.map(describeElement))
    if (!path) {
      setHighlight(null)
      return
    }
    const { left, top, width, height, bottom } = chain[path.deepestIndex].getBoundingClientRect()
    setHighlight({ box: { left, top, width, height, bottom }, label: path.label })
  }
  const latestResolve = useRef(resolve)
  latestResolve.current = resolve

  useEffect(() => {
    // Ahead of every other Escape handler of the window, the dialogs' included.
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return
      event.preventDefault()
      event.stopPropagation()
      latestCancel.current()
    }
    const onResize = () => latestResolve.current()
    window.addEventListener('keydown', onKey, true)
    window.addEventListener('resize', onResize)
    return () => {
      window.removeEventListener('keydown', onKey, true)
      window.removeEventListener('resize', onResize)
      if (frame.current !== null) cancelAnimationFrame(frame.current)
    }
  }, [])

  const onPointerMove = (event: { clientX: number; clientY: number }) => {
    pointer.current = { x: event.clientX, y: event.clientY }
    if (frame.current !== null) return
    frame.current = requestAnimationFrame(() => {
      frame.current = null
      latestResolve.current()
    })
  }

  const keepFromPage = (event: MouseEvent) => {
    event.preventDefault()
    event.stopPropagation()
  }

  const onClick = (event: MouseEvent) => {
    keepFromPage(event)
    if (!highlight) return
    onPick(highlight.label)
    setLastInserted(highlight.label)
  }

  const labelTop = highlight
    ? highlight.box.top - LABEL_HEIGHT - 4 >= 0
      ? highlight.box.top - LABEL_HEIGHT - 4
      : highlight.box.bottom + 6
    : 0
  const labelLeft = highlight ? Math.max(WINDOW_MARGIN, Math.min(highlight.box.left, window.innerWidth - WINDOW_MARGIN - LABEL_ROOM)) : 0

  return (
    <div
      ref={overlay}
      className="ui-inspector-overlay"
      onPointerMove={onPointerMove}
      onPointerDown={(event) => event.stopPropagation()}
      onMouseDown={keepFromPage}
      onClick={onClick}
      onContextMenu={keepFromPage}
    >
      {highlight && (
        <>
          <div
            className="ui-inspector-box"
            style={{ left: highlight.box.left, top: highlight.box.top, width: highlight.box.width, height: highlight.box.height }}
          />
          <div className="ui-inspector-label" style={{ top: labelTop, left: labelLeft }}>
            {highlight.label}
          </div>
        </>
      )}
      <div className="ui-inspector-hint" onClick={(event) => event.stopPropagation()} onMouseDown={(event) => event.stopPropagation()}>
        <span>
          {lastInserted === null
            ? '화면 영역을 클릭하면 이름이 요청에 삽입됩니다 · Esc: 돌아가기'
            : `'${lastInserted}' 삽입됨 — 계속 클릭하거나 완료를 누르세요`}
        </span>
        <button type="button" onClick={onDone}>
          <Check size={13} aria-hidden="true" />
          완료
        </button>
      </div>
    </div>
  )
}
