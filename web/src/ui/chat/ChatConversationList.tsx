/// The stored conversations of the chat, newest first, with the new one marked while others exist.
import { Trash2 } from 'lucide-react'
import type { Conversation } from '../../ai/chat/conversationStore'
import { IconButton } from './IconButton'

export interface ChatConversationListProps {
  className: string
  conversations: readonly Pick<Conversation, 'id' | 'title'>[]
  activeId: string
  /// The active conversation has not been stored yet.
  activeIsNew: boolean
  onPick(id: string): void
  onRemove(id: string): void
}

export function ChatConversationList({ className, conversations, activeId, activeIsNew, onPick, onRemove }: ChatConversationListProps) {
  return (
    <div className={className}>
      {conversations.length === 0 && <div className="task-chat-convos-empty">대화 기록 없음</div>}
      {activeIsNew && conversations.length > 0 && (
        <div className="task-chat-convo active">
          <span className="task-chat-convo-title">새 대화</span>
        </div>
      )}
      {conversations.map((conversation) => (
        <div
          key={conversation.id}
          className={conversation.id === activeId ? 'task-chat-convo active' : 'task-chat-convo'}
          onClick={() => conversation.id !== activeId && onPick(conversation.id)}
        >
          <span className="task-chat-convo-title">{conversation.title}</span>
          <IconButton
            label="대화 삭제"
            className="task-chat-convo-delete"
            onClick={(event) => {
              event.stopPropagation()
              onRemove(conversation.id)
            }}
          >
            <Trash2 size={12} />
          </IconButton>
        </div>
      ))}
    </div>
  )
}
