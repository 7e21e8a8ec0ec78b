/// The board's frame of a memo's live-search panel: where it stands, the collapse handle, the memo's
/// live text and the Shift+Enter trigger.
import { ChevronLeft, ChevronRight } from 'lucide-react'
import { useEffect, useRef, type CSSProperties, type RefObject } from 'react'
import type { ItemObject } from '../../data/api'
import { MeetingDetailModal } from './MeetingDetailModal'
import { StackSearchPanel } from './StackSearchPanel'
import { useLiveSearch } from './useLiveSearch'

/// The memo as last typed in its editor.
export interface LiveDraft {
  id: number
  text: string
}

export interface LiveSearchPanelProps {
  item: ItemObject
  draftRef: RefObject<LiveDraft | null>
  onCardsSaved(): void
  style: CSSProperties
  collapsed: boolean
  onToggleCollapse(): void
  /// Grows with every Shift+Enter in this memo; the value at opening counts as seen.
  analyzeSeq: number
  analyzeCursorPos: number | null
}

export function LiveSearchPanel(props: LiveSearchPanelProps) {
  const { item, draftRef } = props
  const latest = useRef(props)
  latest.current = props
  const live = useLiveSearch({
    itemId: item.id,
    searchCardCount: item.search_card_count,
    liveText: () => {
      const draft = draftRef.current
      return draft && draft.id === latest.current.item.id ? draft.text : latest.current.item.content
    },
    onCardsSaved: () => latest.current.onCardsSaved(),
  })

  const seenSeq = useRef(props.analyzeSeq)
  useEffect(() => {
    if (props.analyzeSeq <= seenSeq.current) return
    seenSeq.current = props.analyzeSeq
    const cursor = props.analyzeCursorPos
    void live.whenReady(false).then((open) => {
      if (open) return live.search(cursor)
    })
  }, [props.analyzeSeq])

  return (
    <div className={`stack-search-host${props.collapsed ? ' collapsed' : ''}`} style={props.style}>
      <button
        type="button"
        className="stack-search-collapse-handle"
        title={props.collapsed ? '실시간 검색 패널 펼치기' : '실시간 검색 패널 접기'}
        onClick={props.onToggleCollapse}
      >
        {props.collapsed ? <ChevronLeft size={12} /> : <ChevronRight size={12} />}
      </button>
      <div className="stack-search-frame">
        <StackSearchPanel
          cards={live.cards}
          running={live.running}
          excerpt={live.excerpt}
          status={live.status}
          notice={live.notice}
          errors={live.errors}
          onResearchAll={() => void live.researchAll()}
          onToggle={live.toggle}
          onRemove={(card) => void live.remove(card)}
          onDetail={(card) => void live.openDetail(card)}
        />
      </div>
      {live.detail && <MeetingDetailModal detail={live.detail} onClose={live.closeDetail} />}
    </div>
  )
}
