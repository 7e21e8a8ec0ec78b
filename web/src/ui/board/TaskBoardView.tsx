/// The free-placement board of one folder: its cards on a zoomable canvas, the floating editors,
/// the top bar, hidden cards, the minimap and text files dropped in. The host owns the data and
/// applies every change through its controller; the board keeps only view state (overrides while
/// the host catches up, editors, selection, zoom). This file lays the parts out.
import { createPortal } from 'react-dom'
import { VoiceMemoModal } from '../../voice/VoiceMemoModal'
import { FolderSummaryModal } from '../aiPreview/FolderSummaryModal'
import { LiveSearchPanel } from '../liveSearch/LiveSearchPanel'
import { ArrowMarkers, BoardArrows } from './BoardArrows'
import { BoardCard } from './BoardCard'
import { BoardCardOutline } from './BoardCardOutline'
import { CANVAS_H, CANVAS_W, SHOW_STACK_VIEW } from './boardConstants'
import type { TaskBoardViewProps } from './boardController'
import { BoardListLayer } from './BoardListLayer'
import { BoardMinimap } from './BoardMinimap'
import { BoardStackArea } from './BoardStackArea'
import { BoardTopBar } from './BoardTopBar'
import { BoardZoomControls } from './BoardZoomControls'
import { DragGhost } from './DragGhost'
import { ExternalCard } from './ExternalCard'
import { HiddenCardsPanel } from './HiddenCardsPanel'
import { toCanvasFrame } from './listLayout'
import { overlayRoot } from './overlayRoot'
import { useTaskBoard, type TaskBoard } from './useTaskBoard'

export type { BoardController, BoardHandle, TaskBoardViewProps } from './boardController'

export function TaskBoardView(props: TaskBoardViewProps) {
  const board = useTaskBoard(props)
  const { refs, zoom, list, pan, editorSet, voiceMemo, recordingId, placement, pointer, search } = board
  const { projectId, items } = props

  return (
    <div
      className="board-wrap"
      ref={refs.wrapRef}
      style={{ position: 'relative', flex: 1, minHeight: 0, ['--board-accent' as string]: board.boardAccent }}
      {...board.drop.zoneHandlers}
    >
      <BoardTopBar
        ref={refs.topBarRef}
        context={{
          hiddenCount: placement.hiddenItems.length,
          hiddenOpen: board.hiddenOpen,
          toggleHidden: () => board.setHiddenOpen((open) => !open),
          createCard: (kind) => void board.createCard(kind),
          startVoiceMemo: () => void voiceMemo.begin(),
          sortKey: board.arrangement.sortKey,
          nextDate: board.arrangement.nextDate,
          nextTitle: board.arrangement.nextTitle,
          arrange: board.arrangement.arrange,
          restoreUserPositions: board.arrangement.restoreUserPositions,
          openFolderInfo: () => board.setFolderInfoOpen(true),
          listActive: list.active,
          listEmpty: placement.visible.length === 0,
          enterList: list.enter,
          leaveList: list.leave,
          listSort: list.sort,
          setListSort: list.setSort,
          stack: SHOW_STACK_VIEW ? { on: board.stackOn, toggle: () => board.setStackOn((on) => !on) } : null,
          selectedCount: board.selectedVisible.length,
          deleteSelected: () =>
            void props.controller.onDeleteItems(board.selectedVisible).then((deleted) => {
              if (deleted) board.setSelection(new Set())
            }),
        }}
      />
      {board.hiddenOpen && (
        <HiddenCardsPanel
          items={placement.hiddenItems}
          selectedId={board.hiddenSelected}
          onSelect={board.setHiddenSelected}
          onRestore={board.restoreHidden}
          onDelete={(item, anchor) =>
            props.controller.onDeleteItem(item, anchor).then((deleted) => {
              if (deleted) board.setHiddenSelected(null)
            })
          }
          onOpen={(item) => editorSet.open(item.id)}
          onClose={() => {
            board.setHiddenOpen(false)
            board.setHiddenSelected(null)
          }}
        />
      )}
      {!list.active && !board.inStack && <BoardZoomControls zoom={zoom} onZoom={(next) => board.setZoom(next)} />}
      {board.minimapShown && !list.active && (
        <BoardMinimap
          cards={[...placement.layout.values()].filter((card) => !board.editing.has(card.item.id)).map((card) => ({ ...card, accent: board.accentOf(card.item.id) }))}
          scrollRef={refs.scrollRef}
          zoom={zoom}
          scrollTick={board.scrollTick}
          onDragChange={board.setMinimapDragging}
        />
      )}
      <div
        ref={refs.scrollRef}
        className={board.scrollClasses.join(' ')}
        style={{ overflow: list.active ? 'hidden' : 'auto', position: 'relative', width: '100%', height: '100%', display: board.inStack ? 'none' : undefined }}
        onScroll={() => {
          board.drawn.measure()
          if (board.minimapShown) board.setScrollTick((tick) => tick + 1)
        }}
        onPointerDownCapture={pan.onPointerDownCapture}
        onPointerMove={pan.onPointerMove}
        onPointerUp={pan.onPointerUp}
        onPointerDown={(event) => {
          if (event.target === event.currentTarget || event.target === event.currentTarget.firstElementChild) pointer.clearBoard()
        }}
      >
        <div className="board-spacer" style={{ width: CANVAS_W * zoom, height: CANVAS_H * zoom, position: 'relative' }}>
          <div
            ref={refs.canvasRef}
            className="board-canvas"
            style={{ position: 'absolute', left: 0, top: 0, width: CANVAS_W, height: CANVAS_H, transform: `scale(${zoom})`, transformOrigin: '0 0' }}
            {...pointer.canvasPointer}
          >
            <BoardCanvasContent board={board} />
          </div>
        </div>
      </div>
      {board.inStack && (
        <BoardStackArea
          order={board.order}
          sort={list.sort}
          editorIds={editorSet.ids}
          searchWidth={search.width}
          listActive={list.active}
          openEditor={(id) => editorSet.open(id)}
          closeAllEditors={editorSet.closeAll}
          editor={(id, rect) => board.editorAt(id, rect, { zoom: 1, resizable: false })}
        />
      )}
      {props.itemsLoaded && placement.visible.length === 0 && (
        <div className="board-empty" style={{ pointerEvents: 'none' }}>
          <div>표시할 항목이 없습니다</div>
          <div className="board-empty-hint">위 버튼으로 할 일이나 메모를 추가하면 카드로 표시됩니다.</div>
        </div>
      )}
      {board.drop.overlay && (
        <div className="board-import-overlay" style={{ pointerEvents: 'none' }}>
          <div className="board-import-overlay-message">여기에 놓으면 메모로 추가됩니다</div>
          <div className="board-import-overlay-hint">.txt · .md 파일</div>
        </div>
      )}
      {board.notice.text && <div className="board-import-notice">{board.notice.text}</div>}
      {board.hideToast.text && <div className="board-hide-toast">{board.hideToast.text}</div>}
      {pointer.dragView.ghost && <DragGhost ghost={pointer.dragView.ghost} items={items} zoom={zoom} />}
      {recordingId !== null &&
        createPortal(
          <VoiceMemoModal key={recordingId} onAppend={(piece) => voiceMemo.append(recordingId, piece)} onClose={() => voiceMemo.finish(recordingId)} />,
          overlayRoot(),
        )}
      {board.todoGeneration.modal()}
      {board.folderInfoOpen && (
        <FolderSummaryModal
          projectId={projectId}
          onClose={() => board.setFolderInfoOpen(false)}
          commitPendingEdits={editorSet.commitPendingEdits}
          container={overlayRoot()}
        />
      )}
    </div>
  )
}

/// What lies on the canvas: arrows and external cards outside list mode, the cards, list mode's
/// layer, the editors, the search panel and the link drag.
function BoardCanvasContent({ board }: { board: TaskBoard }) {
  const { props, list, links, pointer, placement, zoom, fsLayout, shownId, search, panelFor, panelStyle } = board
  return (
    <>
      {!list.active && (
        <>
          <ArrowMarkers />
          <BoardArrows arrows={links.arrows} selected={links.selectedKeys} width={CANVAS_W} height={CANVAS_H} handlers={links.arrowHandlers} />
          {props.externalItems.map((external) => {
            const at = links.places.get(external.id)
            return at ? (
              <ExternalCard
                key={external.id}
                item={external}
                x={at.x}
                y={at.y}
                accent={props.folderColors.get(external.project_id) ?? board.boardAccent}
                handlers={links.externalHandlers}
              />
            ) : null
          })}
        </>
      )}
      {board.drawnCards.map(({ item, rect }) => {
        const drawing = board.drawingOf(item.id, rect)
        if (drawing === null) return null
        if (drawing === 'outline') return <BoardCardOutline key={item.id} item={item} rect={rect} />
        const carried = pointer.dragView.ids.has(item.id)
        const badge = links.badges.get(item.id)
        return (
          <BoardCard
            key={item.id}
            item={item}
            x={rect.x}
            y={rect.y}
            w={rect.w}
            h={rect.h}
            z={placement.zOf.get(item.id)}
            accent={board.accentOf(item.id)}
            dragging={carried && pointer.dragView.ghost === null}
            selected={board.selection.has(item.id)}
            dropMove={carried && pointer.dragView.ghost !== null}
            snapTarget={board.linkMenu.snap === item.id}
            menuOpen={board.menuId === item.id}
            grip={board.drawn.painted}
            xref={badge ?? null}
            xrefAccent={board.badgeAccent(badge)}
            share={item.uid ? board.sharedNote(item.uid) : undefined}
            handlers={board.handlers}
          />
        )
      })}
      {fsLayout && (
        <BoardListLayer
          layout={fsLayout}
          view={list.view}
          zoom={zoom}
          empty={list.empty}
          listHidden={board.recordingId !== null}
          order={board.order}
          accentOf={board.accentOf}
          shownId={shownId}
          sort={list.sort}
          projectId={props.projectId}
          onWidth={list.setWidth}
          onShow={(id) => list.show(id)}
          onToggleFavorite={(item) => void props.controller.onPatchItem(item.id, { favorite: !item.favorite })}
          onDragHoverProject={(folderId) => board.controller().onDragHoverProject(folderId)}
          onDropOnProject={(id, folderId) => {
            list.movedAway(id)
            void board.controller().onMoveToProject([id], folderId)
          }}
        />
      )}
      {!board.inStack &&
        board.editorSet.editors.map((entry) => {
          const full = fsLayout !== null && entry.id === shownId
          const rect = full ? toCanvasFrame(fsLayout.editor, list.view, zoom) : entry.frame
          return board.editorAt(entry.id, rect, { zoom, resizable: !full, fullscreen: full })
        })}
      {panelFor && panelStyle && (
        <LiveSearchPanel
          key={panelFor.id}
          item={panelFor}
          draftRef={search.draftRef}
          onCardsSaved={() => board.controller().onSearchCardsSaved()}
          style={panelStyle}
          collapsed={search.collapsed}
          onToggleCollapse={search.toggle}
          analyzeSeq={search.triggerOf(panelFor.id).seq}
          analyzeCursorPos={search.triggerOf(panelFor.id).cursor}
        />
      )}
      {board.linkMenu.layer()}
      {pointer.bandRect && (
        <div
          className="board-marquee"
          style={{ position: 'absolute', pointerEvents: 'none', left: pointer.bandRect.x, top: pointer.bandRect.y, width: pointer.bandRect.w, height: pointer.bandRect.h }}
        />
      )}
    </>
  )
}
