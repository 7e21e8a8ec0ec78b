/// One message of the conversation: the user's text, or an answer's timeline with its texts, grouped
/// lookups and cards.
import { Check, ChevronRight, Copy } from 'lucide-react'
import type { ChatMessageRecord } from '../../ai/chat/conversationStore'
import { groupTimelineLookups, timelineAnswer, timelineLookupIsOpen, timelineLookupResultCount, type TimelineEntry } from '../../ai/chat/timeline'
import { Markdown } from '../markdown/Markdown'
import { ChatResultCard, type CardActions } from './ChatResultCards'

export interface MessageViewProps {
  message: ChatMessageRecord
  /// The answer that is streaming now.
  live: boolean
  liveStep: number | null
  copied: boolean
  onCopy: () => void
  /// The user's toggles of lookup groups, by group id.
  openGroups: Record<string, boolean>
  onToggleGroup: (groupId: string, open: boolean) => void
  actions: CardActions
}

function EntryView({ entry, actions }: { entry: TimelineEntry; actions: CardActions }) {
  if (entry.type === 'card') return <ChatResultCard card={entry.card} actions={actions} />
  const narration = entry.phase === 'process'
  return <Markdown text={entry.content} taskLinks className={narration ? 'task-chat-narration' : undefined} />
}

// Choices go last once the answer has text, so the answer reads before the buttons.
function displayOrder(timeline: TimelineEntry[]): TimelineEntry[] {
  if (!timelineAnswer(timeline).trim()) return timeline
  const isOptions = (entry: TimelineEntry) => entry.type === 'card' && entry.card.kind === 'options'
  return [...timeline.filter((entry) => !isOptions(entry)), ...timeline.filter(isOptions)]
}

export function ChatMessageView({ message, live, liveStep, copied, onCopy, openGroups, onToggleGroup, actions }: MessageViewProps) {
  if (message.role === 'user') return <div className="task-chat-bubble user">{message.content}</div>
  const hasCards = message.timeline.some((entry) => entry.type === 'card')
  const answer = timelineAnswer(message.timeline)
  const cardActions = { ...actions, pickedQuery: message.pickedQuery }
  return (
    <div className={hasCards ? 'task-chat-bubble assistant has-results' : 'task-chat-bubble assistant'}>
      {answer.trim() && !live && (
        <button type="button" className="task-chat-copy" title="서식 포함 복사" aria-label="서식 포함 복사" onClick={onCopy}>
          {copied ? <Check size={13} /> : <Copy size={13} />}
        </button>
      )}
      {groupTimelineLookups(displayOrder(message.timeline)).map((item) => {
        if (item.type === 'entry') return <EntryView key={item.entry.id} entry={item.entry} actions={cardActions} />
        const open = timelineLookupIsOpen(openGroups[item.id], item.step, liveStep, live)
        return (
          <div key={item.id} className={open ? 'task-chat-process open' : 'task-chat-process'}>
            <button type="button" className="task-chat-process-toggle" onClick={() => onToggleGroup(item.id, !open)}>
              <ChevronRight size={12} />
              조회 과정 {timelineLookupResultCount(item.entries)}건
            </button>
            {open && (
              <div className="task-chat-process-text">
                {item.entries.map((entry) => (
                  <ChatResultCard key={entry.id} card={entry.card} actions={cardActions} />
                ))}
              </div>
            )}
          </div>
        )
      })}
    </div>
  )
}
