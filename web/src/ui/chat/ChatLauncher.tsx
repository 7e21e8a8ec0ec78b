/// The chat's round launcher; the workspace draws the same one while the chat's chunk is on its way.
import { MessageCircle, X } from 'lucide-react'
import { IconButton } from './IconButton'

export function ChatLauncher({ open, onClick }: { open: boolean; onClick: () => void }) {
  return (
    <IconButton label={open ? '채팅 닫기' : 'AI 채팅'} className="task-chat-fab" onClick={onClick}>
      {open ? <X size={20} /> : <MessageCircle size={20} />}
    </IconButton>
  )
}
