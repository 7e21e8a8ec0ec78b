/// The mark of a note I have shared: an icon on a card and in the file list, a labelled button in
/// the editor's head that shows the re-share status and opens the share dialog.
import { Loader2, Share2 } from 'lucide-react'
import type { PointerEvent } from 'react'
import type { SharedNoteEntry } from '../../data/share/shareState'
import { useSharedNoteState } from './useShareState'

export interface SharedBadgeProps {
  uid: string
  variant: 'head' | 'card' | 'row'
  onClick?(): void
}

// A press on the badge is no card drag and no editor frame drag.
const stopPress = (event: PointerEvent) => event.stopPropagation()

function headLabel(status: string, count: number): string {
  if (status === 'syncing') return '갱신 중…'
  if (status === 'error') return '갱신 실패'
  return `공유 중 · ${count}명`
}

export function SharedBadge({ uid, variant, onClick }: SharedBadgeProps) {
  return <SharedBadgeView entry={useSharedNoteState(uid)} variant={variant} onClick={onClick} />
}

export interface SharedBadgeViewProps extends Omit<SharedBadgeProps, 'uid'> {
  /// The note's share entry (nothing is drawn without one).
  entry: SharedNoteEntry | undefined
}

/// The badge of a share entry the caller has read, for views that draw many notes and read the
/// share state once for all of them.
export function SharedBadgeView({ entry, variant, onClick }: SharedBadgeViewProps) {
  if (!entry) return null
  const recipients = entry.share.toUserIds
  const names = recipients.join(', ')
  if (variant !== 'head') {
    return (
      <span className={`board-share-badge ${variant}`} title={`${names}에게 공유 중`} onPointerDown={stopPress}>
        <Share2 size={variant === 'card' ? 11 : 12} />
      </span>
    )
  }
  const title =
    entry.status === 'error'
      ? `공유 갱신 실패: ${entry.error ?? ''} — 다음 편집 때 다시 시도합니다`
      : `${names}에게 공유 중 — 수정하면 잠시 뒤 자동으로 갱신됩니다. 클릭해 받는 사람 추가`
  return (
    <button
      type="button"
      className={`board-share-badge head ${entry.status}`}
      title={title}
      onPointerDown={stopPress}
      onClick={onClick}
    >
      {entry.status === 'syncing' ? <Loader2 size={11} /> : <Share2 size={11} />}
      {headLabel(entry.status, recipients.length)}
    </button>
  )
}
