/// The home screen: the month calendar over four rows beside the four cards, in an arrangement the
/// user changes by dragging (desktop, wide phones) or with up and down buttons (narrow phones).
import { ChevronDown, ChevronUp, GripVertical, House } from 'lucide-react'
import { useEffect, useRef, useState } from 'react'
import { IS_MOBILE } from '../../data/runtime'
import { readCollapsedWidgets, saveCollapsedWidgets, toggleCollapsedWidget } from './collapsedWidgets'
import { HomeCalendar } from './HomeCalendar'
import {
  canDropHomeWidget,
  dropHomeWidget,
  homeWidgetPlacements,
  homeWidgetVisualOrder,
  moveHomeWidgetInStackSkipping,
  type HomeCardId,
  type HomeWidgetId,
} from './homeLayout'
import { HomeCardBody, WIDGET_META } from './homeWidgets'
import { useHomeLayout } from './useHomeLayout'
import { useHomeLists } from './useHomeLists'
import { useWidgetPointerDrag } from './useWidgetPointerDrag'
import '../styles/home.css'
import '../styles/calendar.css'

export const MOBILE_WIDE_QUERY = '(min-width: 600px)'
export const HIDDEN_MOBILE_WIDGETS: readonly HomeWidgetId[] = ['briefing']

type ScreenClass = 'desktop' | 'mobile-wide' | 'mobile-narrow'

function useScreenClass(): ScreenClass {
  const query = IS_MOBILE && typeof matchMedia === 'function' ? matchMedia(MOBILE_WIDE_QUERY) : null
  const [wide, setWide] = useState(query?.matches ?? false)
  useEffect(() => {
    if (!query) return
    const onChange = () => setWide(query.matches)
    query.addEventListener('change', onChange)
    return () => query.removeEventListener('change', onChange)
    // One query for the dashboard's life.
  }, [])
  if (!IS_MOBILE) return 'desktop'
  return wide ? 'mobile-wide' : 'mobile-narrow'
}

export interface HomeDashboardProps {
  onOpenItem(folderId: number, itemId: number): void
}

export function HomeDashboard({ onOpenItem }: HomeDashboardProps) {
  const screen = useScreenClass()
  const { layout, layoutRead, saveLayout } = useHomeLayout()
  const lists = useHomeLists()
  const hidden = IS_MOBILE ? HIDDEN_MOBILE_WIDGETS : []
  const [collapsed, setCollapsed] = useState(() => (IS_MOBILE ? readCollapsedWidgets() : new Set<HomeWidgetId>()))
  const [dragSource, setDragSource] = useState<HomeWidgetId | null>(null)
  const [dropTarget, setDropTarget] = useState<HomeWidgetId | null>(null)
  const dragFrom = useRef<HomeWidgetId | null>(null)
  const dragTimer = useRef<ReturnType<typeof setTimeout> | null>(null)

  const drop = (source: HomeWidgetId, target: HomeWidgetId) => {
    if (canDropHomeWidget(source, target)) saveLayout(dropHomeWidget(layout, source, target as HomeCardId))
  }
  const pointerDrag = useWidgetPointerDrag(layoutRead, canDropHomeWidget, drop)

  const endDrag = () => {
    if (dragTimer.current) clearTimeout(dragTimer.current)
    dragTimer.current = null
    dragFrom.current = null
    setDragSource(null)
    setDropTarget(null)
  }
  useEffect(() => () => void (dragTimer.current && clearTimeout(dragTimer.current)), [])

  const toggleCollapsed = (id: HomeWidgetId) => {
    const next = toggleCollapsedWidget(collapsed, id)
    setCollapsed(next)
    saveCollapsedWidgets(next)
  }

  const placements = homeWidgetPlacements(layout, hidden)
  const order = homeWidgetVisualOrder(layout, hidden)
  const narrow = screen === 'mobile-narrow'
  const source = screen === 'mobile-wide' ? pointerDrag.source : dragSource
  const target = screen === 'mobile-wide' ? pointerDrag.target : dropTarget

  const handle = (id: HomeWidgetId) => {
    const { label } = WIDGET_META[id]
    const common = {
      className: 'home-widget-drag-handle',
      'aria-label': `${label} 재배치`,
      title: id === 'calendar' ? '드래그하여 캘린더를 왼쪽/오른쪽으로 이동' : '드래그하여 위/아래로 이동',
    }
    if (screen === 'mobile-wide') {
      return (
        <button type="button" {...common} disabled={!layoutRead} {...pointerDrag.handleProps(id)}>
          <GripVertical size={14} />
        </button>
      )
    }
    return (
      <button
        type="button"
        {...common}
        draggable={layoutRead}
        onDragStart={(event) => {
          dragFrom.current = id
          event.dataTransfer.effectAllowed = 'move'
          event.dataTransfer.setData('text/plain', id)
          dragTimer.current = setTimeout(() => setDragSource(id), 0)
        }}
        onDragEnd={endDrag}
      >
        <GripVertical size={14} />
      </button>
    )
  }

  const moveButtons = (id: HomeWidgetId) => {
    const { label } = WIDGET_META[id]
    const moved = (direction: 1 | -1) => (layoutRead ? moveHomeWidgetInStackSkipping(layout, id, direction, hidden) : null)
    const up = moved(-1)
    const down = moved(1)
    return (
      <div className="home-widget-moves">
        <button type="button" className="home-widget-move" aria-label={`${label} 위로 이동`} title="위로" disabled={!up} onClick={() => up && saveLayout(up)}>
          <ChevronUp size={14} />
        </button>
        <button type="button" className="home-widget-move" aria-label={`${label} 아래로 이동`} title="아래로" disabled={!down} onClick={() => down && saveLayout(down)}>
          <ChevronDown size={14} />
        </button>
      </div>
    )
  }

  const widget = (id: HomeWidgetId) => {
    const { label, Icon } = WIDGET_META[id]
    const titleContent = (
      <>
        <Icon size={15} />
        {label}
      </>
    )
    if (narrow && collapsed.has(id)) {
      return (
        <section className="home-section home-section-collapsed">
          <button type="button" className="home-section-title" aria-expanded={false} onClick={() => toggleCollapsed(id)}>
            {titleContent}
          </button>
        </section>
      )
    }
    if (id === 'calendar') return <HomeCalendar onTitleClick={narrow ? () => toggleCollapsed(id) : undefined} />
    return (
      <section className="home-section">
        {narrow ? (
          <button type="button" className="home-section-title" aria-expanded onClick={() => toggleCollapsed(id)}>
            {titleContent}
          </button>
        ) : (
          <h3 className="home-section-title">{titleContent}</h3>
        )}
        <HomeCardBody id={id} lists={lists} onOpenItem={onOpenItem} />
      </section>
    )
  }

  return (
    <div className="home-dashboard">
      <div className="home-dashboard-inner">
        <h2 className="home-header">
          <House size={18} />홈
        </h2>
        <div className={`home-main${source ? ' home-drag-active' : ''}`}>
          {order.map((id) => {
            const placement = placements[id]!
            const classes = ['home-widget-slot']
            if (source === id) classes.push('dragging')
            if (target === id) classes.push('drop-target')
            return (
              <div
                key={id}
                className={classes.join(' ')}
                data-home-widget={id}
                style={{
                  '--home-widget-column': placement.column,
                  '--home-widget-row': placement.row,
                  '--home-widget-span': placement.rowSpan,
                } as React.CSSProperties}
                onDragOver={(event) => {
                  if (!canDropHomeWidget(dragFrom.current, id)) return
                  event.preventDefault()
                  event.dataTransfer.dropEffect = 'move'
                  setDropTarget(id)
                }}
                onDragLeave={(event) => {
                  if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setDropTarget((now) => (now === id ? null : now))
                }}
                onDrop={(event) => {
                  event.preventDefault()
                  if (dragFrom.current) drop(dragFrom.current, id)
                  endDrag()
                }}
              >
                {widget(id)}
                {narrow ? moveButtons(id) : handle(id)}
              </div>
            )
          })}
        </div>
      </div>
    </div>
  )
}
