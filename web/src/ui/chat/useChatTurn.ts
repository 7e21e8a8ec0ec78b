/// One chat turn as the widget holds it: the state the screen shows, the confirmation cards' waits,
/// stop, and the save and focus when the turn ends. The turn itself runs in the AI layer.
import { useCallback, useEffect, useRef, useState } from 'react'
import { ConfirmRegistry } from '../../ai/chat/confirmRegistry'
import type { ChatMessageRecord } from '../../ai/chat/conversationStore'
import { ChatTurnMemory, runChatTurn, type ChatTurnSink } from '../../ai/chat/chatTurn'
import type { ChatConversations } from './useChatConversations'
import { createLiveReasoning } from './liveReasoning'

export interface ChatTurn {
  busy: boolean
  progress: string | null
  error: string | null
  setError: (text: string | null) => void
  liveStep: number | null
  liveReasoning: string
  registry: ConfirmRegistry
  send: (text: string, base?: ChatMessageRecord[]) => void
  /// Stops the running turn and cancels its confirmations (also before switching, starting or deleting).
  stop: () => void
  /// Answers a confirm card of the active conversation.
  settleConfirm: (id: string, approved: boolean) => void
}

export function useChatTurn(chat: ChatConversations, options: { onDataChanged?: () => void; focusInput: () => void }): ChatTurn {
  const [busy, setBusy] = useState(false)
  const [progress, setProgress] = useState<string | null>(null)
  const [error, setError] = useState<string | null>(null)
  const [liveStep, setLiveStep] = useState<number | null>(null)
  const [liveReasoning, setLiveReasoning] = useState('')
  const [registry] = useState(() => new ConfirmRegistry())
  const [reasoning] = useState(() => createLiveReasoning(setLiveReasoning))
  const [memory] = useState(() => new ChatTurnMemory())
  const controller = useRef<AbortController | null>(null)
  const busyRef = useRef(false)
  const latest = useRef({ chat, options })
  latest.current = { chat, options }

  useEffect(
    () => () => {
      controller.current?.abort()
      registry.cancelAll()
      reasoning.clear()
    },
    [registry, reasoning],
  )

  const send = useCallback(
    (text: string, base?: ChatMessageRecord[]) => {
      const trimmed = text.trim()
      if (!trimmed || busyRef.current) return
      const { chat } = latest.current
      const turnId = chat.activeIdRef.current
      const isActive = () => latest.current.chat.activeIdRef.current === turnId
      const sink: ChatTurnSink = {
        isActive,
        setMessages: (change) => latest.current.chat.setMessages(change),
        attachments: () => latest.current.chat.attachmentsRef.current,
        setAttachments: (refs) => latest.current.chat.setAttachments(refs),
        progress: setProgress,
        liveStep: setLiveStep,
        reasoning: (chunk) => (chunk === null ? reasoning.clear() : reasoning.push(chunk)),
        error: setError,
        confirm: (id) => registry.request(id, turnId),
        dataChanged: () => latest.current.options.onDataChanged?.(),
      }
      busyRef.current = true
      setBusy(true)
      const abort = new AbortController()
      controller.current = abort
      void runChatTurn({ text, earlier: base ?? chat.messagesRef.current, signal: abort.signal }, sink, memory).finally(() => {
        registry.cancelTurn(turnId)
        if (controller.current === abort) controller.current = null
        busyRef.current = false
        setBusy(false)
        if (isActive()) latest.current.options.focusInput()
        latest.current.chat.saveNow()
      })
    },
    [registry, reasoning, memory],
  )

  const stop = useCallback(() => {
    reasoning.clear()
    registry.cancelTurn(latest.current.chat.activeIdRef.current)
    controller.current?.abort()
  }, [registry, reasoning])

  return {
    busy,
    progress,
    error,
    setError,
    liveStep,
    liveReasoning,
    registry,
    send,
    stop,
    settleConfirm: (id, approved) => registry.settle(id, approved),
  }
}
