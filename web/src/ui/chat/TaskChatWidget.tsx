/// The AI chat of the workspace: a floating panel with the conversation list, the streamed answers
/// with their cards and confirmations, and the input.
import { CheckSquare, ExternalLink, FileText, Folder, MessageCircle, PanelLeftClose, PanelLeftOpen, Paperclip, Plus, Send, Square, X } from 'lucide-react'
import { useEffect, useRef, useState, type KeyboardEvent, type MouseEvent } from 'react'
import type { AttachedRef } from '../../ai/chat/chatAttachments'
import { genId } from '../../ai/chat/conversationStore'
import { timelineAnswer } from '../../ai/chat/timeline'
import { api } from '../../data/api'
import { ChatContextPicker } from './ChatContextPicker'
import { ChatLauncher } from './ChatLauncher'
import { chatOpenRequested, clearChatOpenRequest } from './chatOpenRequest'
import { ChatConversationList } from './ChatConversationList'
import { IconButton } from './IconButton'
import { ChatMessageView } from './ChatMessageView'
import type { CardActions } from './ChatResultCards'
import { copyAnswer } from './chatCopy'
import { useChatConversations } from './useChatConversations'
import { useChatTurn } from './useChatTurn'

const COPIED_MS = 2000

export interface TaskChatWidgetProps {
  onOpenFolder: (folderId: number) => void
  onOpenItem: (item: { id: number; project_id: number }) => void
  onDataChanged?: () => void
  /// The phone's chat screen: always open, without the launcher and the panel's own header; the
  /// conversation list is a sheet shown while `historyOpen`.
  fullscreen?: boolean
  historyOpen?: boolean
  onCloseHistory?: () => void
}

export function TaskChatWidget({ onOpenFolder, onOpenItem, onDataChanged, fullscreen = false, historyOpen = false, onCloseHistory }: TaskChatWidgetProps) {
  const [launcherOpen, setPanelOpen] = useState(chatOpenRequested)
  const panelOpen = fullscreen || launcherOpen
  const [input, setInput] = useState('')
  const [copiedIndex, setCopiedIndex] = useState<number | null>(null)
  const [openGroups, setOpenGroups] = useState<Record<string, boolean>>({})
  const [pickerOpen, setPickerOpen] = useState(false)
  const inputRef = useRef<HTMLTextAreaElement>(null)
  const messagesEnd = useRef<HTMLDivElement>(null)
  const errorRef = useRef<(text: string) => void>(() => undefined)
  const chat = useChatConversations((text) => errorRef.current(text))
  // On a phone a focus after each answer would raise the keyboard over it.
  const turn = useChatTurn(chat, { onDataChanged, focusInput: () => !fullscreen && inputRef.current?.focus() })
  errorRef.current = turn.setError
  const { messages, conversations, activeId, compact } = chat

  useEffect(clearChatOpenRequest, [])

  useEffect(() => {
    messagesEnd.current?.scrollIntoView?.({ block: 'end' })
  }, [messages, panelOpen, turn.liveReasoning])

  // The phone's input grows with its text, up to the height its style sheet allows.
  useEffect(() => {
    const box = inputRef.current
    if (!fullscreen || !box) return
    box.style.height = 'auto'
    box.style.height = `${box.scrollHeight}px`
  }, [fullscreen, input])

  useEffect(() => {
    if (copiedIndex === null) return
    const timer = setTimeout(() => setCopiedIndex(null), COPIED_MS)
    return () => clearTimeout(timer)
  }, [copiedIndex])

  const switchTo = (id: string) => {
    turn.stop()
    setOpenGroups({})
    turn.setError(null)
    chat.open(id)
  }
  const startNew = () => {
    const isNewAndEmpty = messages.length === 0 && !conversations.some((conversation) => conversation.id === activeId)
    if (isNewAndEmpty) chat.setAttachments([])
    else switchTo(genId())
    turn.setError(null)
    inputRef.current?.focus()
  }
  const remove = (id: string) => {
    if (id === activeId) {
      turn.stop()
      setOpenGroups({})
    }
    chat.remove(id)
  }
  const closePanel = () => {
    turn.registry.cancelAll()
    setPanelOpen(false)
  }

  const send = () => {
    if (!input.trim() || turn.busy) return
    turn.send(input)
    setInput('')
  }
  // Phones send only through the button: Enter is their line break.
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (fullscreen || event.key !== 'Enter' || event.shiftKey || event.nativeEvent.isComposing) return
    event.preventDefault()
    send()
  }

  const copy = (index: number) => {
    const message = messages[index]
    if (message.role !== 'assistant') return
    copyAnswer(timelineAnswer(message.timeline)).then(
      () => setCopiedIndex(index),
      (failure: unknown) => turn.setError(failure instanceof Error ? failure.message : String(failure)),
    )
  }

  // A rendered note link opens its card; one that cannot be loaded is marked missing.
  const onMessagesClick = (event: MouseEvent<HTMLDivElement>) => {
    const link = (event.target as Element).closest?.('[data-task-id]')
    if (!link) return
    event.preventDefault()
    api.getProjectItem(Number(link.getAttribute('data-task-id'))).then(
      (item) => onOpenItem({ id: item.id, project_id: item.project_id }),
      () => {
        link.classList.add('missing')
        link.setAttribute('title', '삭제되었거나 찾을 수 없는 카드')
      },
    )
  }

  const actionsFor = (index: number): CardActions => ({
    busy: turn.busy,
    openItem: (item) => onOpenItem({ id: item.id, project_id: item.project_id }),
    openFolder: onOpenFolder,
    isWaiting: (id) => turn.registry.has(id),
    settleConfirm: turn.settleConfirm,
    pickOption: (query) => {
      if (turn.busy) return
      const marked = messages.map((message, at) => (at === index && message.role === 'assistant' ? { ...message, pickedQuery: query } : message))
      turn.send(`'${query}' 메모를 찾아줘`, marked)
    },
  })

  const sameRef = (a: AttachedRef, b: AttachedRef) => a.type === b.type && a.id === b.id
  const detach = (ref: AttachedRef) => chat.setAttachments((refs) => refs.filter((entry) => !sameRef(entry, ref)))
  // A card that cannot be loaded any more is marked deleted on its chip.
  const openRef = (ref: AttachedRef) => {
    if (ref.type === 'folder') return onOpenFolder(ref.id)
    api.getProjectItem(ref.id).then(
      (item) => onOpenItem({ id: item.id, project_id: item.project_id }),
      () => chat.setAttachments((refs) => refs.map((entry) => (sameRef(entry, ref) ? { ...entry, missing: true } : entry))),
    )
  }

  const activeIsNew = !conversations.some((conversation) => conversation.id === activeId)
  const lastIndex = messages.length - 1

  return (
    <div className={fullscreen ? 'task-chat-widget fullscreen' : 'task-chat-widget'}>
      {fullscreen && historyOpen && (
        <>
          <div className="mobile-chat-history-backdrop" onClick={onCloseHistory} />
          <div className="mobile-chat-history" role="dialog" aria-label="대화 기록">
            <div className="mobile-chat-history-head">
              <span className="mobile-chat-history-title">대화 기록</span>
              <IconButton
                label="새 대화"
                onClick={() => {
                  startNew()
                  onCloseHistory?.()
                }}
              >
                <Plus size={16} />
              </IconButton>
              <IconButton label="닫기" onClick={() => onCloseHistory?.()}>
                <X size={16} />
              </IconButton>
            </div>
            <ChatConversationList
              className="mobile-chat-history-list"
              conversations={conversations}
              activeId={activeId}
              activeIsNew={activeIsNew}
              onPick={(id) => {
                switchTo(id)
                onCloseHistory?.()
              }}
              onRemove={remove}
            />
          </div>
        </>
      )}
      {panelOpen && (
        <div className={fullscreen ? 'task-chat-panel fullscreen' : compact ? 'task-chat-panel compact' : 'task-chat-panel'}>
          {!fullscreen && <div className="task-chat-header">
            <MessageCircle size={16} />
            <span className="task-chat-title">AI 채팅</span>
            <IconButton label="새 대화" onClick={startNew}>
              <Plus size={15} />
            </IconButton>
            <IconButton label={compact ? '대화 목록 보이기' : '대화 목록 숨기기'} onClick={() => chat.setCompact(!compact)}>
              {compact ? <PanelLeftOpen size={15} /> : <PanelLeftClose size={15} />}
            </IconButton>
            <IconButton label="닫기" onClick={closePanel}>
              <X size={15} />
            </IconButton>
          </div>}
          <div className="task-chat-body">
            {!fullscreen && !compact && (
              <ChatConversationList className="task-chat-convos" conversations={conversations} activeId={activeId} activeIsNew={activeIsNew} onPick={switchTo} onRemove={remove} />
            )}
            <div className="task-chat-main">
              <div className="task-chat-messages" onClick={onMessagesClick}>
                {messages.length === 0 && <div className="task-chat-empty">무엇이든 물어보세요.</div>}
                {messages.map((message, index) => (
                  <ChatMessageView
                    key={index}
                    message={message}
                    live={turn.busy && index === lastIndex}
                    liveStep={turn.liveStep}
                    copied={copiedIndex === index}
                    onCopy={() => copy(index)}
                    openGroups={Object.fromEntries(Object.entries(openGroups).filter(([key]) => key.startsWith(`${index}:`)).map(([key, value]) => [key.slice(`${index}:`.length), value]))}
                    onToggleGroup={(groupId, open) => setOpenGroups((now) => ({ ...now, [`${index}:${groupId}`]: open }))}
                    actions={actionsFor(index)}
                  />
                ))}
                {turn.busy &&
                  (turn.liveReasoning ? (
                    <div className="task-chat-streaming task-chat-thinking">{turn.liveReasoning}</div>
                  ) : (
                    turn.progress && <div className="task-chat-streaming">{turn.progress}…</div>
                  ))}
                {turn.error && <div className="task-chat-error">{turn.error}</div>}
                <div ref={messagesEnd} />
              </div>
              {chat.attachments.length > 0 && (
                <div className="task-chat-attachments">
                  {chat.attachments.map((ref) => (
                    <span key={`${ref.type}-${ref.id}`} className={ref.missing ? 'task-chat-chip missing' : 'task-chat-chip'}>
                      {ref.type === 'folder' ? <Folder size={11} /> : ref.kind === 'todo' ? <CheckSquare size={11} /> : <FileText size={11} />}
                      <span className="task-chat-chip-title">{ref.title || '(제목 없음)'}</span>
                      {ref.missing && <span className="task-chat-chip-mark">삭제됨</span>}
                      <IconButton label={ref.missing ? '삭제된 항목' : '열기'} className="task-chat-chip-remove" disabled={ref.missing} onClick={() => openRef(ref)}>
                        <ExternalLink size={11} />
                      </IconButton>
                      <IconButton label="참조 해제" className="task-chat-chip-remove" onClick={() => detach(ref)}>
                        <X size={11} />
                      </IconButton>
                    </span>
                  ))}
                </div>
              )}
              <div className="task-chat-input-row">
                <IconButton label="메모/폴더 참조 첨부" className="task-chat-attach" disabled={turn.busy} onClick={() => setPickerOpen(true)}>
                  <Paperclip size={14} />
                </IconButton>
                <textarea
                  ref={inputRef}
                  className="task-chat-input"
                  rows={1}
                  placeholder="메시지 입력..."
                  value={input}
                  onChange={(event) => setInput(event.target.value)}
                  onKeyDown={onKeyDown}
                />
                {turn.busy ? (
                  <IconButton label="중단" className="task-chat-send" onClick={turn.stop}>
                    <Square size={14} />
                  </IconButton>
                ) : (
                  <IconButton label="전송" className="task-chat-send" disabled={!input.trim()} onClick={send}>
                    <Send size={14} />
                  </IconButton>
                )}
              </div>
            </div>
          </div>
        </div>
      )}
      {pickerOpen && (
        <ChatContextPicker
          initial={chat.attachments}
          onClose={() => setPickerOpen(false)}
          onConfirm={(refs) => {
            chat.setAttachments(refs)
            setPickerOpen(false)
          }}
        />
      )}
      {!fullscreen && (
        <ChatLauncher open={panelOpen} onClick={() => (panelOpen ? closePanel() : setPanelOpen(true))} />
      )}
    </div>
  )
}
