/// The result cards of an answer's timeline: search hits, created notes, changed settings, lists,
/// confirmations and choices.
import { CheckSquare, StickyNote } from 'lucide-react'
import type { ResultCard } from '../../ai/chat/chatTool'

export interface CardActions {
  busy: boolean
  openItem: (item: { id: number; project_id: number }) => void
  openFolder: (folderId: number) => void
  /// Whether something still waits for the confirm card's answer.
  isWaiting: (confirmId: string) => boolean
  settleConfirm: (confirmId: string, approved: boolean) => void
  pickOption: (query: string) => void
  pickedQuery?: string
}

interface SearchHit {
  id: number
  project_id: number
  project_name?: string
  kind?: string
  title?: string
  snippet?: string
  score?: number | null
  related_to_title?: string
  relation?: string
}

const list = <T,>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : [])
const text = (value: unknown): string => (typeof value === 'string' ? value : '')

function KindIcon({ kind }: { kind?: string }) {
  return kind === 'todo' ? <CheckSquare size={13} /> : <StickyNote size={13} />
}

function filterLabel(filter: unknown): string {
  if (typeof filter !== 'object' || filter === null) return ''
  const fields = filter as Record<string, unknown>
  return text(fields.label) || text(fields.description)
}

function SearchCard({ data, actions }: { data: Record<string, unknown>; actions: CardActions }) {
  const query = text(data.query)
  const items = list<SearchHit>(data.items)
  const related = list<SearchHit>(data.related)
  const label = filterLabel(data.filter)
  return (
    <div className="task-chat-results">
      <div className="task-chat-results-head">
        &apos;{query}&apos; 메모 검색 결과{label && label !== query ? ` (${label})` : ''}
      </div>
      {list<string>(data.keywords).length > 0 && (
        <div className="task-chat-keywords">
          {list<string>(data.keywords).map((keyword) => (
            <span key={keyword} className="task-chat-chip">
              {keyword}
            </span>
          ))}
        </div>
      )}
      {items.length === 0 && (
        <div className="task-chat-results-empty">{data.continuation ? '앞서 본 항목을 제외하면 새 결과가 없어요' : '이 기간에는 결과가 없어요'}</div>
      )}
      {items.map((item) => (
        <div key={item.id} className="task-chat-result" onClick={() => actions.openItem(item)}>
          <KindIcon kind={item.kind} />
          <span className="task-chat-result-title">{item.title || '(제목 없음)'}</span>
          <span className="task-chat-result-snippet">{item.snippet}</span>
          <span className="task-chat-result-folder">{item.project_name}</span>
          {typeof item.score === 'number' && <span className="task-chat-result-folder">{Math.round(item.score * 100)}%</span>}
        </div>
      ))}
      {related.length > 0 && <div className="task-chat-results-head">연결된 카드</div>}
      {related.map((item) => (
        <div key={`related-${item.id}`} className="task-chat-result" onClick={() => actions.openItem(item)}>
          <KindIcon kind={item.kind} />
          <span className="task-chat-result-title">
            ↳ {item.related_to_title || '(제목 없음)'}의 {item.relation} 카드
          </span>
          <span className="task-chat-result-snippet">{item.title || '(제목 없음)'}</span>
        </div>
      ))}
    </div>
  )
}

function ConfirmCard({ card, actions }: { card: Extract<ResultCard, { kind: 'confirm' }>; actions: CardActions }) {
  const waiting = card.status === 'pending' && actions.isWaiting(card.id)
  const outcome = card.status === 'approved' ? '승인함' : card.status === 'rejected' ? '취소함' : '만료됨 — 다시 요청해 주세요'
  return (
    <div className={card.danger ? 'task-chat-confirm danger' : 'task-chat-confirm'}>
      <div className="task-chat-confirm-head">{card.title}</div>
      {card.rows.map((row, index) => (
        <div key={index} className="task-chat-confirm-row">
          <span className="task-chat-confirm-label">{row.label}</span>
          {row.value}
        </div>
      ))}
      {waiting ? (
        <div className="task-chat-confirm-actions">
          <button type="button" onClick={() => actions.settleConfirm(card.id, false)}>
            취소
          </button>
          <button type="button" className="task-chat-confirm-ok" onClick={() => actions.settleConfirm(card.id, true)}>
            {card.confirmLabel || '실행'}
          </button>
        </div>
      ) : (
        <div className="task-chat-confirm-done">{outcome}</div>
      )}
    </div>
  )
}

/// One card of the timeline.
export function ChatResultCard({ card, actions }: { card: ResultCard; actions: CardActions }) {
  switch (card.kind) {
    case 'search':
      return <SearchCard data={card.data} actions={actions} />
    case 'created':
      return (
        <div className="task-chat-results">
          <div className="task-chat-results-head">생성된 항목</div>
          {list<{ id: number; name: string; existed?: boolean }>(card.data.folders).map((folder) => (
            <div key={`folder-${folder.id}`} className="task-chat-result" onClick={() => actions.openFolder(folder.id)}>
              <span className="task-chat-result-title">{folder.name}</span>
              {folder.existed && <span className="task-chat-result-folder">기존 폴더</span>}
            </div>
          ))}
          {list<SearchHit>(card.data.items).map((item) => (
            <div key={`item-${item.id}`} className="task-chat-result" onClick={() => actions.openItem(item)}>
              <KindIcon kind={item.kind} />
              <span className="task-chat-result-title">{item.title || '(제목 없음)'}</span>
              <span className="task-chat-result-folder">{item.project_name}</span>
            </div>
          ))}
        </div>
      )
    case 'settings':
      return (
        <div className="task-chat-results">
          <div className="task-chat-results-head">변경된 설정</div>
          {list<{ key: string; label: string; from: string; to: string }>(card.data).map((change) => (
            <div key={change.key} className="task-chat-confirm-row">
              <span className="task-chat-confirm-label">{change.label}</span>
              {change.from} → {change.to}
            </div>
          ))}
        </div>
      )
    case 'rows':
      return (
        <div className="task-chat-results">
          <div className="task-chat-results-head">{card.title}</div>
          {card.rows.length === 0 && <div className="task-chat-results-empty">결과가 없어요</div>}
          {card.rows.map((row, index) => (
            <div key={index} className="task-chat-confirm-row">
              <span className="task-chat-confirm-label">{row.label}</span>
              {row.value}
            </div>
          ))}
        </div>
      )
    case 'confirm':
      return <ConfirmCard card={card} actions={actions} />
    case 'options': {
      const locked = actions.busy || actions.pickedQuery !== undefined
      return (
        <div className="task-chat-results">
          {list<{ label: string; query: string }>(card.data).map((option) => {
            const classes = ['task-chat-result']
            if (actions.pickedQuery === option.query) classes.push('picked')
            if (locked) classes.push('disabled')
            return (
              <button key={option.query} type="button" className={classes.join(' ')} disabled={locked} onClick={() => actions.pickOption(option.query)}>
                <span className="task-chat-result-title">{option.label}</span>
                <span className="task-chat-result-snippet">&apos;{option.query}&apos; 검색</span>
              </button>
            )
          })}
        </div>
      )
    }
    default:
      // A card kind stored by a newer version shows nothing.
      return null
  }
}
