/// The chat tab: the AI chat over the whole screen, its conversation list behind a header button.
import { History } from 'lucide-react'
import { useState } from 'react'
import { TaskChatWidget } from '../ui/chat/TaskChatWidget'
import { MobileHeader } from './MobileHeader'

export interface ChatScreenProps {
  onOpenFolder(projectId: number): void
  onOpenItem(item: { id: number; project_id: number }): void
}

export function ChatScreen({ onOpenFolder, onOpenItem }: ChatScreenProps) {
  const [historyOpen, setHistoryOpen] = useState(false)
  return (
    <div className="mobile-screen mobile-chat-screen">
      <MobileHeader
        title="AI 채팅"
        actions={
          <button type="button" title="대화 기록" aria-label="대화 기록" onClick={() => setHistoryOpen(true)}>
            <History size={20} />
          </button>
        }
      />
      <TaskChatWidget
        fullscreen
        historyOpen={historyOpen}
        onCloseHistory={() => setHistoryOpen(false)}
        onOpenFolder={onOpenFolder}
        onOpenItem={onOpenItem}
      />
    </div>
  )
}
