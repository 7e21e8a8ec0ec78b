/// The widget's conversations: the stored list, the active one's messages and references, and the
/// throttled save that keeps local storage in step.
import { useCallback, useEffect, useRef, useState, type Dispatch, type SetStateAction } from 'react'
import type { AttachedRef } from '../../ai/chat/chatAttachments'
import { genId, loadCompact, loadStore, withActiveConversation, writeCompact, writeStore, type ChatMessageRecord,
  type Conversation, type ConversationStore } from '../../ai/chat/conversationStore'
import { createStoreSaver } from '../../ai/chat/storeSaver'

const DROPPED_NOTICE = (count: number) => `저장 공간이 부족해 오래된 대화 ${count}개를 지웠어요.`
const UNSAVED_NOTICE = '저장 공간이 부족해 이 대화를 저장하지 못했어요. 창을 닫기 전까지는 남아 있어요.'

interface ActiveSnapshot {
  id: string
  messages: ChatMessageRecord[]
  attachments: AttachedRef[]
}

export interface ChatConversations {
  conversations: Conversation[]
  activeId: string
  /// Read by a running turn to tell whether its conversation is still shown.
  activeIdRef: { readonly current: string }
  messages: ChatMessageRecord[]
  messagesRef: { readonly current: ChatMessageRecord[] }
  setMessages: Dispatch<SetStateAction<ChatMessageRecord[]>>
  attachments: AttachedRef[]
  attachmentsRef: { readonly current: AttachedRef[] }
  /// Replaces the active conversation's references (the picker's choice, a turn's refreshed list).
  setAttachments: Dispatch<SetStateAction<AttachedRef[]>>
  compact: boolean
  setCompact: (compact: boolean) => void
  /// Shows another conversation (a new id starts an empty one); the current one is saved first.
  open: (id: string) => void
  remove: (id: string) => void
  /// Saves the conversation as the next render shows it, at once (the end of a turn).
  saveNow: () => void
}

/// `notify` gets the text telling the user that a full storage cost conversations.
export function useChatConversations(notify: (text: string) => void): ChatConversations {
  const [initial] = useState(() => {
    const store = loadStore()
    const activeId = store.activeId ?? genId()
    const active = store.conversations.find((conversation) => conversation.id === activeId)
    return { store, activeId, messages: active?.messages ?? [], attachments: active?.attachments ?? [] }
  })
  const store = useRef(initial.store)
  const [conversations, setConversations] = useState(initial.store.conversations)
  const [activeId, setActiveId] = useState(initial.activeId)
  const [messages, setMessages] = useState<ChatMessageRecord[]>(initial.messages)
  const [attachments, setAttachments] = useState<AttachedRef[]>(initial.attachments)
  const [compact, setCompactState] = useState(loadCompact)
  const activeIdRef = useRef(activeId)
  const messagesRef = useRef(messages)
  messagesRef.current = messages
  const attachmentsRef = useRef(attachments)
  attachmentsRef.current = attachments
  const notifyRef = useRef(notify)
  notifyRef.current = notify

  const persist = useCallback((next: ConversationStore) => {
    const result = writeStore(next)
    store.current = result.store
    setConversations(result.store.conversations)
    if (!result.saved) notifyRef.current(UNSAVED_NOTICE)
    else if (result.dropped > 0) notifyRef.current(DROPPED_NOTICE(result.dropped))
  }, [])
  const [saver] = useState(() =>
    createStoreSaver<ActiveSnapshot>((active) => persist(withActiveConversation(store.current, active, Date.now()))),
  )
  useEffect(() => () => saver.flush(), [saver])

  // A turn's end asks for a save of what that render shows, past the once-a-second limit.
  const [saveTick, setSaveTick] = useState(0)
  const savedTick = useRef(0)
  useEffect(() => {
    saver.request({ id: activeId, messages, attachments })
    if (savedTick.current !== saveTick) {
      savedTick.current = saveTick
      saver.flush()
    }
  }, [saver, activeId, messages, attachments, saveTick])

  const show = useCallback((id: string) => {
    const found = store.current.conversations.find((conversation) => conversation.id === id)
    activeIdRef.current = id
    setActiveId(id)
    setMessages(found?.messages ?? [])
    setAttachments(found?.attachments ?? [])
  }, [])

  // What the view shows is saved, not only what the last effect asked for: a switch right after a
  // render would otherwise store the conversation without its newest card.
  const saveShown = useCallback(() => {
    saver.request({ id: activeIdRef.current, messages: messagesRef.current, attachments: attachmentsRef.current })
    saver.flush()
  }, [saver])

  const open = useCallback(
    (id: string) => {
      saveShown()
      show(id)
    },
    [saveShown, show],
  )

  const remove = useCallback(
    (id: string) => {
      saveShown()
      const rest = store.current.conversations.filter((conversation) => conversation.id !== id)
      store.current = { ...store.current, conversations: rest }
      if (id === activeIdRef.current) show(rest[0]?.id ?? genId())
      persist({ activeId: activeIdRef.current, conversations: rest })
    },
    [saveShown, show, persist],
  )

  const setCompact = useCallback((next: boolean) => {
    setCompactState(next)
    writeCompact(next)
  }, [])

  return {
    conversations,
    activeId,
    activeIdRef,
    messages,
    messagesRef,
    setMessages,
    attachments,
    attachmentsRef,
    setAttachments,
    compact,
    setCompact,
    open,
    remove,
    saveNow: () => setSaveTick((tick) => tick + 1),
  }
}
