/// The board's arrows: dependency edges in the board accent, cross links dashed and muted, each in its
/// own layer at the stacking order of its higher card, with a delete button once selected.
import { memo } from 'react'

export type ArrowKind = 'dep' | 'cross'

/// One arrow as the board draws it. Plain values only, so the memoised arrow can compare them.
export interface ArrowView {
  kind: ArrowKind
  from: number
  to: number
  path: string
  midX: number
  midY: number
  z: number | undefined
  /// The arrow fades with the cards being dropped outside the board.
  fading: boolean
}

export const arrowKey = (kind: ArrowKind, from: number, to: number) => `${kind}:${from}>${to}`

const LAYER_STYLE = { position: 'absolute', left: 0, top: 0, overflow: 'visible', pointerEvents: 'none' } as const

/// The two arrowheads every arrow refers to by id: an 8 x 8 triangle whose tip sits at (7, 4).
export function ArrowMarkers() {
  return (
    <svg className="board-svg" width={0} height={0} style={LAYER_STYLE} aria-hidden>
      <defs>
        {(['board-arrowhead', 'board-arrowhead-cross'] as const).map((id) => (
          <marker key={id} id={id} viewBox="0 0 8 8" refX={7} refY={4} markerWidth={8} markerHeight={8} markerUnits="userSpaceOnUse" orient="auto">
            <path d="M 0 0 L 8 4 L 0 8 z" style={{ fill: id === 'board-arrowhead' ? 'var(--board-accent)' : 'var(--text-muted)' }} />
          </marker>
        ))}
      </defs>
    </svg>
  )
}

/// Selecting and deleting name the arrow by its kind and ends; the board's handlers stay the same.
export interface ArrowHandlers {
  select(kind: ArrowKind, from: number, to: number): void
  remove(kind: ArrowKind, from: number, to: number): void
}

interface BoardArrowProps extends ArrowView {
  selected: boolean
  width: number
  height: number
  handlers: ArrowHandlers
}

function BoardArrowView(arrow: BoardArrowProps) {
  const { kind, from, to, selected, handlers } = arrow
  const cross = kind === 'cross'
  const classes = ['board-svg', 'board-arrow', kind]
  if (arrow.fading) classes.push('drop-move')
  return (
    <svg className={classes.join(' ')} width={arrow.width} height={arrow.height} style={{ ...LAYER_STYLE, zIndex: arrow.z }} data-arrow={arrowKey(kind, from, to)}>
      <path
        className={selected ? 'board-edge selected' : 'board-edge'}
        d={arrow.path}
        style={{ stroke: cross ? 'var(--text-muted)' : 'var(--board-accent)' }}
        strokeDasharray={cross ? '6 4' : undefined}
        markerEnd={`url(#${cross ? 'board-arrowhead-cross' : 'board-arrowhead'})`}
      />
      <path
        className="board-edge-hit"
        d={arrow.path}
        onPointerDown={(event) => event.stopPropagation()}
        onClick={() => handlers.select(kind, from, to)}
      />
      {selected && (
        <g
          className="board-edge-delete"
          transform={`translate(${arrow.midX} ${arrow.midY})`}
          role="button"
          aria-label="연결 삭제"
          onPointerDown={(event) => event.stopPropagation()}
          onClick={() => handlers.remove(kind, from, to)}
        >
          <circle r={9} />
          <path d="M -3.5 -3.5 L 3.5 3.5 M 3.5 -3.5 L -3.5 3.5" />
        </g>
      )}
    </svg>
  )
}

/// Memoised: moving one card re-renders only the arrows whose curve or layer changed.
const BoardArrow = memo(BoardArrowView)

/// Arrows rendered in groups, so that a move compares a few groups rather than every arrow.
const GROUP_SIZE = 40

interface ArrowGroupProps {
  arrows: readonly ArrowView[]
  selected: readonly (string | null)[]
  width: number
  height: number
  handlers: ArrowHandlers
}

function ArrowGroupView({ arrows, selected, width, height, handlers }: ArrowGroupProps) {
  return arrows.map((arrow) => {
    const key = arrowKey(arrow.kind, arrow.from, arrow.to)
    return <BoardArrow key={key} {...arrow} selected={selected.includes(key)} width={width} height={height} handlers={handlers} />
  })
}

const sameItems = <T,>(a: readonly T[], b: readonly T[]) => a.length === b.length && a.every((value, index) => value === b[index])

const ArrowGroup = memo(ArrowGroupView, (before, after) =>
  sameItems(before.arrows, after.arrows) && sameItems(before.selected, after.selected) && before.handlers === after.handlers &&
  before.width === after.width && before.height === after.height,
)

/// Every arrow of the board; `arrows` keep their objects while unchanged.
export function BoardArrows(props: ArrowGroupProps) {
  const groups: ArrowView[][] = []
  for (let at = 0; at < props.arrows.length; at += GROUP_SIZE) groups.push(props.arrows.slice(at, at + GROUP_SIZE))
  return groups.map((arrows, index) => <ArrowGroup key={index} {...props} arrows={arrows} />)
}
