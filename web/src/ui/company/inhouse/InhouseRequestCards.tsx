/// The board's columns of cards and the table of completed requests.
import { MessageSquare, Paperclip } from 'lucide-react'
import { useState, type DragEvent } from 'react'
import { cardKind, splitKanban, stripItPrefix, type KanbanColumns } from '../../../integrations/company/inhouseRequestRules'
import type { InhouseRequest } from '../../../integrations/company/inhouseRequests'
import { displayName } from './inhouseControls'

export const COLUMNS: readonly { key: keyof KanbanColumns; label: string; stage: string; className: string }[] = [
  { key: 'newReqs', label: '새요청', stage: '1', className: 'qor-req-col qor-req-col-new' },
  { key: 'inProgress', label: '진행중', stage: '2', className: 'qor-req-col qor-req-col-working' },
  { key: 'finishing', label: '마무리', stage: '3', className: 'qor-req-col qor-req-col-finish' },
]
export const COLUMN_LABEL: Readonly<Record<string, string>> = { '1': '새요청', '2': '진행중', '3': '마무리' }
export const KIND_CLASS = { it: 'qor-req-card qor-req-it', proc: 'qor-req-card qor-req-proc', plain: 'qor-req-card qor-req-plain' } as const
export const DOT_CLASS = { it: 'qor-req-dot qor-req-dot-it', proc: 'qor-req-dot qor-req-dot-proc', plain: 'qor-req-dot qor-req-dot-plain' } as const

/// What the column under the dragged card says: accepted, or refused with a reason.
export type DropMark = { stage: string; refusal: string | null } | null

export interface InhouseBoardProps {
  requests: readonly InhouseRequest[]
  names: ReadonlyMap<string, string>
  /// Titles shown without the IT prefix (the IT filter).
  plainTitles: boolean
  canDrag(request: InhouseRequest): boolean
  /// The verdict for dropping the dragged card on a stage: null when the column takes no drop.
  dropMark: DropMark
  onDragStart(request: InhouseRequest): void
  onDragOverStage(stage: string): boolean
  onDragLeaveStage(stage: string): void
  onDragEnd(): void
  onDrop(stage: string): void
  onOpen(request: InhouseRequest): void
}

function titleOf(request: InhouseRequest, plainTitles: boolean): string {
  return plainTitles ? stripItPrefix(request.title) : request.title
}

function Card({ request, names, plainTitles, draggable, onDragStart, onDragEnd, onOpen }: {
  request: InhouseRequest
  names: ReadonlyMap<string, string>
  plainTitles: boolean
  draggable: boolean
  onDragStart(request: InhouseRequest): void
  onDragEnd(): void
  onOpen(request: InhouseRequest): void
}) {
  const [dragging, setDragging] = useState(false)
  const title = titleOf(request, plainTitles)
  const people = `${displayName(names, request.reqSabun)} → ${displayName(names, request.resSabun)}`
  const start = (event: DragEvent) => {
    event.dataTransfer.effectAllowed = 'move'
    event.dataTransfer.setData('text/plain', request.seq)
    onDragStart(request)
    // Marked on the next tick, so the drag image is taken from the unmarked card.
    setTimeout(() => setDragging(true), 0)
  }
  return (
    <div
      className={dragging ? `${KIND_CLASS[cardKind(request)]} dragging` : KIND_CLASS[cardKind(request)]}
      draggable={draggable}
      data-seq={request.seq}
      onDragStart={draggable ? start : undefined}
      onDragEnd={() => {
        setDragging(false)
        onDragEnd()
      }}
      onClick={() => !dragging && onOpen(request)}
    >
      <div className="qor-req-card-head">
        <span>{request.reqDate}</span>
        {request.emergency && <span className="qor-req-urgent">긴급</span>}
      </div>
      <div className="qor-req-card-title" title={request.title}>
        {title || '(제목 없음)'}
      </div>
      <div className="qor-req-card-people" title={people}>
        {people}
      </div>
      <div className="qor-req-card-badges">
        {request.replyCount > 0 && (
          <span className="qor-req-badge" aria-label={`댓글 ${request.replyCount}개`}>
            <MessageSquare size={11} aria-hidden="true" /> {request.replyCount}
          </span>
        )}
        {request.hasFile && (
          <span className="qor-req-badge" aria-label="첨부파일">
            <Paperclip size={11} aria-hidden="true" />
          </span>
        )}
      </div>
    </div>
  )
}

export function InhouseBoard(props: InhouseBoardProps) {
  const columns = splitKanban(props.requests)
  return (
    <div className="qor-req-board">
      {COLUMNS.map((column) => {
        const cards = columns[column.key]
        const mark = props.dropMark?.stage === column.stage ? props.dropMark : null
        const markClass = mark ? (mark.refusal ? ' drag-reject' : ' drag-over') : ''
        return (
          <section
            key={column.key}
            className={column.className + markClass}
            aria-label={column.label}
            onDragOver={(event) => {
              if (!props.onDragOverStage(column.stage)) return
              event.preventDefault()
              event.dataTransfer.dropEffect = 'move'
            }}
            onDragLeave={(event) => {
              if (!event.currentTarget.contains(event.relatedTarget as Node | null)) props.onDragLeaveStage(column.stage)
            }}
            onDrop={(event) => {
              event.preventDefault()
              props.onDrop(column.stage)
            }}
          >
            <div className="qor-req-col-head">
              <span>{column.label}</span>
              <span className="qor-req-col-count">{cards.length}</span>
              {mark?.refusal && <span className="qor-req-col-refusal">{mark.refusal}</span>}
            </div>
            <div className="qor-req-col-cards">
              {cards.length === 0 && <div className="qor-req-col-empty">요청 없음</div>}
              {cards.map((request) => (
                <Card
                  key={request.seq}
                  request={request}
                  names={props.names}
                  plainTitles={props.plainTitles}
                  draggable={props.canDrag(request)}
                  onDragStart={props.onDragStart}
                  onDragEnd={props.onDragEnd}
                  onOpen={props.onOpen}
                />
              ))}
            </div>
          </section>
        )
      })}
    </div>
  )
}

export function InhouseDoneTable({ requests, names, plainTitles, onOpen }: {
  requests: readonly InhouseRequest[]
  names: ReadonlyMap<string, string>
  plainTitles: boolean
  onOpen(request: InhouseRequest): void
}) {
  if (requests.length === 0) return <div className="qor-integration-empty">조건에 맞는 완료된 요청이 없습니다.</div>
  return (
    <table className="report-table qor-req-done" aria-label="완료된 요청">
      <thead>
        <tr>
          <th>등록일</th>
          <th>제목</th>
          <th>요청자</th>
          <th>요청받은자</th>
          <th>댓글</th>
          <th>첨부</th>
        </tr>
      </thead>
      <tbody>
        {requests.map((request) => (
          <tr key={request.seq} className="report-row" onClick={() => onOpen(request)}>
            <td>{request.reqDate}</td>
            <td>
              <span className={DOT_CLASS[cardKind(request)]} aria-hidden="true" />
              {request.emergency && <span className="qor-req-urgent">긴급</span>}
              {titleOf(request, plainTitles) || '(제목 없음)'}
            </td>
            <td>{displayName(names, request.reqSabun)}</td>
            <td>{displayName(names, request.resSabun)}</td>
            <td>{request.replyCount > 0 ? `${request.replyCount}개` : ''}</td>
            <td>{request.hasFile && <Paperclip size={12} aria-label="첨부파일" />}</td>
          </tr>
        ))}
      </tbody>
    </table>
  )
}
