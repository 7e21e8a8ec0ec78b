/// The live-search panel itself: its header with the full re-search, what is being analysed, the
/// status and errors, and the search cards, each folding, removable and opening its detail.
import { Loader2, Search, X } from 'lucide-react'
import { useRef } from 'react'
import { useWheelIsolation } from '../cardEditor/useWheelIsolation'
import type { PanelCard } from './searchCardList'

export interface StackSearchPanelProps {
  cards: readonly PanelCard[]
  running: boolean
  excerpt: string | null
  status: string | null
  notice: string | null
  errors: readonly string[]
  onResearchAll(): void
  onToggle(card: PanelCard): void
  onRemove(card: PanelCard): void
  onDetail(card: PanelCard): void
}

const badgeOf = (card: PanelCard) => (card.fromImage ? '이미지' : card.kind === 'sentence' ? '문장' : '단어')

export function StackSearchPanel(props: StackSearchPanelProps) {
  const panel = useRef<HTMLDivElement>(null)
  useWheelIsolation(panel)
  const quiet = !props.excerpt && !props.status && !props.notice && props.errors.length === 0 && props.cards.length === 0
  return (
    <div ref={panel} className="stack-search-panel">
      <div className="meeting-search-head">
        <Search size={13} />
        <span>실시간 검색</span>
        <button
          type="button"
          className="meeting-search-retry"
          title="기존 검색 카드를 지우고 본문 전체로 실시간 검색을 다시 실행"
          onClick={props.onResearchAll}
        >
          전체 재검색
        </button>
        <span className="meeting-search-hint">검색: Shift + Ent</span>
        {props.running && <Loader2 size={13} className="meeting-search-spinner" aria-label="검색 중" />}
      </div>
      {props.excerpt && (
        <div className="meeting-search-excerpt" title="키워드 추출을 위해 제공된 문장">
          {props.excerpt}
        </div>
      )}
      {props.status && <div className="meeting-search-status">{props.status}</div>}
      {props.notice && <div className="meeting-search-notice">{props.notice}</div>}
      {props.errors.map((line, index) => (
        <div key={index} className="meeting-search-notice">
          {line}
        </div>
      ))}
      {quiet && <div className="meeting-search-empty">Shift+Enter를 누르면 관련 정보를 검색합니다</div>}
      {props.cards.map((card) => (
        <SearchCardView key={card.id} card={card} {...props} />
      ))}
    </div>
  )
}

function SearchCardView({ card, onToggle, onRemove, onDetail }: { card: PanelCard } & Pick<StackSearchPanelProps, 'onToggle' | 'onRemove' | 'onDetail'>) {
  const classes = ['meeting-card']
  if (card.collapsed) classes.push('collapsed')
  if (card.stale) classes.push('stale')
  if (card.fromImage) classes.push('from-image')
  return (
    <div className={classes.join(' ')} data-keyword={card.keyword}>
      <div className="meeting-card-head" title={card.collapsed ? '펼치기' : '접기'} onClick={() => onToggle(card)}>
        <span className={`meeting-card-badge${card.kind === 'sentence' && !card.fromImage ? ' sentence' : ''}`}>{badgeOf(card)}</span>
        <span className="meeting-card-keyword">{card.keyword}</span>
        <button
          type="button"
          className="meeting-card-remove"
          title="검색 기록에서 삭제"
          onClick={(event) => {
            event.stopPropagation()
            onRemove(card)
          }}
        >
          <X size={12} />
        </button>
      </div>
      {!card.collapsed && (
        <>
          <div className="meeting-card-title">{card.title}</div>
          <div className="meeting-card-summary">{card.summary}</div>
          <div className="meeting-card-actions">
            <button type="button" className="meeting-card-detail" onClick={() => onDetail(card)}>
              상세히 검색
            </button>
            {card.savedId !== null && (
              <span className="meeting-card-saved" title="검색 기록에 저장됨">
                저장됨
              </span>
            )}
          </div>
        </>
      )}
    </div>
  )
}
