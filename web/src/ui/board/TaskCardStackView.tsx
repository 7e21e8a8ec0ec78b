/// The board's card stack: the cards one behind the other in perspective, leafed through with the
/// wheel or the keys, with a time rail beside them. Poses are set on the elements each animation
/// frame; the view redraws only when the rounded position changes.
import { CheckSquare, StickyNote } from 'lucide-react'
import { useEffect, useLayoutEffect, useRef, useState, type CSSProperties, type PointerEvent } from 'react'
import type { ItemObject } from '../../data/api'
import { itemDisplayLabel, parseChecklist } from '../../data/checklist'
import { preserveBlankLines } from '../../data/textHelpers'
import { FOLDER_NAME_COLORS } from '../folderColors'
import { Markdown } from '../markdown/Markdown'
import { isEditableTarget } from '../workspace/editableTarget'
import { createWheelStepper, drawnWindow, EASE, formatStackDate, formatStackDateTime, poseAt, railFraction, STACK_CARD_H, STACK_CARD_W, TAB_LEFT, TAB_MAX_W } from './stackPose'

export interface TaskCardStackViewProps {
  items: readonly ItemObject[]
  timeField: 'created' | 'updated'
  centerId: number | null
  onCenterChange(id: number, index: number): void
  onOpenItem(item: ItemObject): void
  onBackgroundPointerDown(): void
  keyboardDisabled: boolean
}

const timeOf = (item: ItemObject, field: 'created' | 'updated') =>
  field === 'updated' ? (item.updated_at ?? item.created_at) : (item.created_at ?? item.updated_at)

export function TaskCardStackView(props: TaskCardStackViewProps) {
  const { items, timeField } = props
  const count = items.length
  const indexOf = (id: number | null) => Math.max(0, items.findIndex((item) => item.id === id))
  const target = useRef(indexOf(props.centerId))
  const position = useRef(target.current)
  const frame = useRef<number | null>(null)
  const [drawnCentre, setDrawnCentre] = useState(target.current)
  const cards = useRef(new Map<number, HTMLDivElement>())
  const cursor = useRef<HTMLDivElement>(null)
  const cursorLabel = useRef<HTMLSpanElement>(null)
  const wheelStep = useRef(createWheelStepper())
  const latest = useRef(props)
  latest.current = props

  const applyPoses = () => {
    for (const [index, element] of cards.current) Object.assign(element.style, poseStyle(index - position.current))
    const list = latest.current.items
    if (!cursor.current || list.length === 0) return
    const low = Math.floor(position.current)
    const share = position.current - low
    const fraction = railFraction(low, list.length) * (1 - share) + railFraction(Math.min(list.length - 1, low + 1), list.length) * share
    cursor.current.style.top = `${fraction * 100}%`
    const nearest = list[Math.round(position.current)]
    if (cursorLabel.current && nearest) cursorLabel.current.textContent = formatStackDateTime(timeOf(nearest, latest.current.timeField))
  }

  const animate = () => {
    const distance = target.current - position.current
    if (Math.abs(distance) < 0.002) {
      position.current = target.current
      frame.current = null
    } else {
      position.current += EASE * distance
      frame.current = requestAnimationFrame(animate)
    }
    setDrawnCentre(Math.round(position.current))
    applyPoses()
  }

  const goTo = (index: number) => {
    const list = latest.current.items
    if (list.length === 0) return
    const next = Math.max(0, Math.min(list.length - 1, index))
    const changed = next !== Math.round(position.current)
    target.current = next
    if (frame.current === null) frame.current = requestAnimationFrame(animate)
    if (changed) latest.current.onCenterChange(list[next].id, next)
  }

  // The centre and the list come from the board: the target follows them.
  useLayoutEffect(() => {
    target.current = indexOf(props.centerId)
    if (frame.current === null) frame.current = requestAnimationFrame(animate)
    applyPoses()
  }, [props.centerId, items])
  useEffect(() => () => {
    if (frame.current !== null) cancelAnimationFrame(frame.current)
  }, [])

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const { keyboardDisabled, items: list, onOpenItem } = latest.current
      if (keyboardDisabled || list.length === 0 || isEditableTarget(event.target)) return
      const at = Math.round(target.current)
      const moves: Record<string, number> = { ArrowDown: at + 1, ArrowRight: at + 1, PageDown: at + 1, ArrowUp: at - 1, ArrowLeft: at - 1, PageUp: at - 1, Home: 0, End: list.length - 1 }
      if (event.key === 'Enter') onOpenItem(list[at])
      else if (event.key in moves) goTo(moves[event.key])
      else return
      event.preventDefault()
    }
    window.addEventListener('keydown', onKey)
    return () => window.removeEventListener('keydown', onKey)
  }, [])

  const viewport = useRef<HTMLDivElement>(null)
  useEffect(() => {
    const element = viewport.current
    if (!element) return
    const onWheel = (event: WheelEvent) => {
      if (event.ctrlKey || event.metaKey || latest.current.items.length === 0) return
      event.preventDefault()
      const step = wheelStep.current(event.deltaY, performance.now())
      if (step !== 0) goTo(Math.round(target.current) + step)
    }
    element.addEventListener('wheel', onWheel, { passive: false })
    return () => element.removeEventListener('wheel', onWheel)
  }, [])

  const background = (event: PointerEvent) => {
    if (event.target === event.currentTarget) props.onBackgroundPointerDown()
  }
  if (count === 0) return <div ref={viewport} className="board-stack-viewport" onPointerDown={background} />

  const window_ = drawnWindow(drawnCentre, count)
  const drawn = items.slice(window_.from, window_.to + 1)
  return (
    <div ref={viewport} className="board-stack-viewport" onPointerDown={background}>
      <div className="stack-timeline">
        <span className="stack-timeline-end start">{formatStackDate(timeOf(items[count - 1], timeField))}</span>
        {items.map((item, index) => (
          <button
            key={item.id}
            type="button"
            className={`stack-timeline-tick${index === drawnCentre ? ' active' : ''}`}
            style={{ top: `${railFraction(index, count) * 100}%` }}
            title={`${itemDisplayLabel(item)} · ${formatStackDateTime(timeOf(item, timeField))}`}
            onClick={() => props.onCenterChange(item.id, index)}
          />
        ))}
        <div ref={cursor} className="stack-timeline-cursor">
          <span ref={cursorLabel} className="stack-timeline-label" />
        </div>
        <span className="stack-timeline-end end">{formatStackDate(timeOf(items[0], timeField))}</span>
      </div>
      {drawn.map((item, offset) => {
        const index = window_.from + offset
        const entries = item.kind === 'todo' ? parseChecklist(item.content) : []
        const done = entries.filter((entry) => entry.checked).length
        const classes = `stack-card ${item.kind}${index === drawnCentre ? ' center' : ''}${item.completed ? ' completed' : ''}`
        const created = formatStackDate(item.created_at)
        const updated = formatStackDate(item.updated_at)
        return (
          <div
            key={item.id}
            ref={(element) => {
              if (element) cards.current.set(index, element)
              else cards.current.delete(index)
            }}
            className={classes}
            style={{ width: STACK_CARD_W, height: STACK_CARD_H, '--stack-accent': FOLDER_NAME_COLORS[index % FOLDER_NAME_COLORS.length], ...poseStyle(index - position.current) } as CSSProperties}
            onClick={() => (index === Math.round(target.current) ? props.onOpenItem(item) : goTo(index))}
          >
            <div className="stack-card-tab" style={{ left: TAB_LEFT, maxWidth: TAB_MAX_W }}>
              {item.kind === 'todo' ? <CheckSquare size={12} /> : <StickyNote size={12} />}
              {(item.kind !== 'todo' || item.title.trim() !== '') && <span className="stack-card-tab-title">{itemDisplayLabel(item)}</span>}
              {entries.length > 0 && <span className="stack-card-tab-count">{`${done}/${entries.length}`}</span>}
            </div>
            <div className="stack-card-dates">{updated && updated !== created ? `${created} · 수정 ${updated}` : created}</div>
            <div className="stack-card-content">
              {item.kind === 'todo' ? (
                entries.map((entry, row) => (
                  <div key={row} className={entry.checked ? 'stack-check done' : 'stack-check'}>
                    <input type="checkbox" checked={entry.checked} readOnly tabIndex={-1} /> {entry.text}
                  </div>
                ))
              ) : (
                <Markdown text={preserveBlankLines(item.content)} />
              )}
            </div>
          </div>
        )
      })}
      {window_.front > 0 && <div className="stack-more front">+{window_.front}</div>}
      {window_.back > 0 && <div className="stack-more back">+{window_.back}</div>}
      <div className="stack-position">{`${drawnCentre + 1} / ${count}`}</div>
    </div>
  )
}

// The pose as style values, for the first draw and for each frame's direct update.
function poseStyle(relative: number) {
  const pose = poseAt(relative)
  return { transform: pose.transform, opacity: String(pose.opacity), zIndex: String(pose.zIndex), pointerEvents: pose.pointerEvents }
}
