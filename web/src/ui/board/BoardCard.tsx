/// One memo or todo card on the canvas. It holds no state; every action goes to the board through
/// the shared handler object, and it re-renders only when one of its properties changes.
import { FolderSymlink } from 'lucide-react'
import { memo, useMemo, type PointerEvent as ReactPointerEvent } from 'react'
import type { ItemObject } from '../../data/api'
import { memoTaskProgress } from '../../data/memoTasks'
import { preserveBlankLines } from '../../data/textHelpers'
import { CARD_MENU } from '../commands/boardCommands'
import { CommandButton } from '../commands/CommandButton'
import { PanelBoundary } from '../kit/PanelBoundary'
import { Markdown } from '../markdown/Markdown'
import type { SharedNoteEntry } from '../../data/share/shareState'
import { SharedBadgeView } from '../share/SharedBadge'
import type { CrossBadge } from './boardLinks'
import { cardChecklist, cardLineBudget, cardShownText, formatCreated } from './cardContent'
import { cardStyle } from './cardStyle'
import { useLiveTaskBoxes } from './useLiveTaskBoxes'
import type { CardHandlers } from './cardHandlers'

export interface BoardCardProps {
  item: ItemObject
  x: number
  y: number
  w: number
  h: number
  z: number | undefined
  accent: string
  dragging: boolean
  selected: boolean
  dropMove: boolean
  snapTarget: boolean
  menuOpen: boolean
  /// Whether the resize grip is drawn (by default it is): it shows only while the card is hovered,
  /// so the board's first frame goes without it and the frame after adds it.
  grip?: boolean
  /// The card of another folder this one is linked with, when there is one.
  xref: CrossBadge | null
  xrefAccent: string | undefined
  /// The share entry of the card's note, when I have shared it.
  share?: SharedNoteEntry
  handlers: CardHandlers
}

const NO_TASKS = { done: 0, total: 0 }

// Presses on the card's own controls must not start a card drag.
const stopPress = (event: ReactPointerEvent) => event.stopPropagation()

function CardMenu({ item, x, y, handlers }: { item: ItemObject; x: number; y: number; handlers: CardHandlers }) {
  const context = { item, handlers }
  return (
    <div className="board-card-menu" style={{ position: 'absolute', left: x, top: y }} onPointerDown={stopPress}>
      {CARD_MENU.map((command) => (
        <CommandButton key={command.id} command={command} context={context} iconSize={12} />
      ))}
    </div>
  )
}

function CrossFolderBadge({ xref, accent, handlers }: { xref: CrossBadge; accent: string | undefined; handlers: CardHandlers }) {
  return (
    <button
      type="button"
      className="board-ext-badge"
      style={{ ['--ext-accent' as string]: accent }}
      title={`'${xref.projectName}' 폴더의 카드와 연결됨 — 클릭해 이동`}
      onPointerDown={stopPress}
      onClick={() => handlers.openExternalItem(xref.projectId, xref.extItemId)}
    >
      <FolderSymlink size={10} />
      {xref.projectName}
      {xref.more > 0 && ` +${xref.more}`}
    </button>
  )
}

function BoardCardView(props: BoardCardProps) {
  const { item, x, y, w, h, z, accent, handlers } = props
  const isTodo = item.kind === 'todo'
  // A card draws only what its box can show, so a huge note costs no more than a short one.
  const checklist = useMemo(() => (isTodo ? cardChecklist(item.content, cardLineBudget({ h })) : null), [isTodo, item.content, h])
  // A memo is markdown: its task boxes are counted in the text and ticked where they stand.
  const memoProgress = useMemo(() => (isTodo ? NO_TASKS : memoTaskProgress(item.content)), [isTodo, item.content])
  const progress = checklist ?? memoProgress
  const shownText = useMemo(() => (checklist ? '' : preserveBlankLines(cardShownText(item.content, { w, h }))), [checklist, item.content, w, h])
  const shownEntries = checklist?.entries
  const taskBoxes = useLiveTaskBoxes(!isTodo, shownText, (index) => handlers.toggleChecklistItem(item, index))
  const classes = ['board-card', item.kind]
  if (isTodo && item.completed) classes.push('completed')
  if (props.dragging) classes.push('dragging')
  if (props.selected) classes.push('selected')
  if (props.dropMove) classes.push('drop-move')
  const showTitle = !isTodo || item.title.trim() !== ''
  const created = formatCreated(item.created_at)
  return (
    <>
      <div
        className={classes.join(' ')}
        data-item-id={item.id}
        style={cardStyle({ x, y, w, h }, z, accent)}
        onPointerDown={(event) => handlers.cardPointerDown(event, item)}
        onPointerMove={(event) => handlers.cardPointerMove(event, item)}
        onPointerUp={(event) => handlers.cardPointerUp(event, item)}
        onPointerCancel={(event) => handlers.cardPointerCancel(event, item)}
      >
        <div
          className={props.snapTarget ? 'board-port in snap-target' : 'board-port in'}
          title={isTodo ? '메모 연결' : undefined}
          onPointerDown={(event) => handlers.inPortDown(event, item)}
          onPointerUp={(event) => handlers.inPortUp(event, item)}
        />
        <div className="board-card-body">
          {isTodo ? (
            <div className="board-card-progress" title={`${progress.done}/${progress.total} 완료`}>
              <div
                className="board-card-progress-fill"
                style={{ width: `${progress.total === 0 ? 0 : (progress.done / progress.total) * 100}%` }}
              />
            </div>
          ) : (
            <>
              {item.search_card_count > 0 && (
                <span className="board-card-search-count" title="저장된 검색 카드">
                  ✓{item.search_card_count}
                </span>
              )}
              {progress.total > 0 && (
                <span className="board-card-progress-count">
                  {progress.done}/{progress.total}
                </span>
              )}
            </>
          )}
          {props.xref && <CrossFolderBadge xref={props.xref} accent={props.xrefAccent} handlers={handlers} />}
          {props.share && <SharedBadgeView entry={props.share} variant="card" />}
          {created && <span className="board-card-date">{created}</span>}
          <button
            type="button"
            className={item.favorite ? 'board-card-fav on' : 'board-card-fav'}
            title={item.favorite ? '즐겨찾기 해제' : '즐겨찾기 추가'}
            onPointerDown={stopPress}
            onClick={() => handlers.toggleFavorite(item)}
          />
          <button
            type="button"
            className={props.menuOpen ? 'board-card-menu-btn open' : 'board-card-menu-btn'}
            title="카드 메뉴"
            onPointerDown={stopPress}
            onClick={() => handlers.cardMenuClick(item.id)}
          />
        </div>
        {showTitle && <div className="board-card-title">{item.title.trim() === '' ? '(제목 없음)' : item.title}</div>}
        <div className="board-card-content" {...taskBoxes}>
          {shownEntries ? (
            shownEntries.map((entry, index) => (
              <div key={index} className={entry.checked ? 'board-card-check done' : 'board-card-check'}>
                <input
                  type="checkbox"
                  className="task-checkbox"
                  checked={entry.checked}
                  onPointerDown={stopPress}
                  onChange={() => handlers.toggleChecklistItem(item, index)}
                />
                <span>{entry.text}</span>
              </div>
            ))
          ) : (
            <Markdown text={shownText} taskLinks compact />
          )}
        </div>
        <div
          className="board-port out"
          onPointerDown={(event) => handlers.connectPointerDown(event, item)}
          onPointerMove={handlers.connectPointerMove}
          onPointerUp={handlers.connectPointerUp}
          onPointerCancel={handlers.connectPointerCancel}
        />
        {props.grip !== false && (
          <div
            className="board-card-resize"
            title="드래그하여 카드 크기 조절"
            onPointerDown={(event) => handlers.resizeDown(event, item)}
            onPointerMove={(event) => handlers.resizeMove(event, item)}
            onPointerUp={(event) => handlers.resizeUp(event, item)}
          />
        )}
      </div>
      {props.menuOpen && <CardMenu item={item} x={x + w + 6} y={y} handlers={handlers} />}
    </>
  )
}

// A card whose note holds a value it cannot draw shows the fault in its own box; the board goes on.
function GuardedBoardCard(props: BoardCardProps) {
  const { item, x, y, w, h, z, accent } = props
  const fallback = (message: string) => (
    <div className={`board-card ${item.kind} fault`} data-item-id={item.id} role="alert" style={cardStyle({ x, y, w, h }, z, accent)}>
      카드를 표시하지 못했습니다: {message}
    </div>
  )
  return (
    <PanelBoundary name={`card ${item.id}`} fallback={fallback}>
      <BoardCardView {...props} />
    </PanelBoundary>
  )
}

export const BoardCard = memo(GuardedBoardCard)
