/// One chat turn as the widget runs it: the prompt and history, the agent with its callbacks, the
/// confirmation cards, stop, and the clean-up when the turn ends.
import { useCallback, useEffect, useRef, useState } from 'react'
import { isAbortError } from '../../ai/chat/abortError'
import { runChatAgent } from '../../ai/chat/chatAgent'
import { loadAttachmentSources } from '../../ai/chat/attachmentSources'
import { buildAttachmentsPrompt } from '../../ai/chat/attachmentsPrompt'
import { historyForModel, historyForRouter } from '../../ai/chat/chatHistory'
import { availableChatTools } from '../../ai/chat/chatToolRegistry'
import type { ChatTool, ConfirmRequest, ConfirmStatus, ToolContext } from '../../ai/chat/chatTool'
import { ConfirmRegistry } from '../../ai/chat/confirmRegistry'
import { genId, type ChatMessageRecord } from '../../ai/chat/conversationStore'
import { screenContextPrompt } from '../../ai/chat/screenContext'
import { runtimeContext, SYSTEM_PROMPT } from '../../ai/chat/systemPrompt'
import { routeTools } from '../../ai/chat/toolRouter'
import { appendTimelineCard, appendTimelineText, completeTimelineText, timelineCards, type TimelineEntry } from '../../ai/chat/timeline'
import type { ChatConversations } from './useChatConversations'
import { createLiveReasoning } from './liveReasoning'

const DIGEST_WAIT_MS = 2000
const DIGEST_CACHE_MAX = 50
const TOOLS_UNSUPPORTED = '이 AI 서버는 도구 호출(function calling)을 지원하지 않아 검색·생성 없이 일반 답변만 했습니다. 설정 > AI 설정에서 도구를 지원하는 모델을 등록해 주세요.'

type AssistantMessage = Extract<ChatMessageRecord, { role: 'assistant' }>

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

function setConfirmStatus(timeline: TimelineEntry[], id: string, status: ConfirmStatus): TimelineEntry[] {
  return timeline.map((entry) =>
    entry.type === 'card' && entry.card.kind === 'confirm' && entry.card.id === id ? { ...entry, card: { ...entry.card, status } } : entry,
  )
}

/// The system prompt of a turn: the fixed part, the moment, the screen and the attached references.
async function turnSystemPrompt(chat: ChatConversations, screen: string, isActive: () => boolean): Promise<string> {
  const parts = [SYSTEM_PROMPT, runtimeContext()]
  if (screen) parts.push(screen)
  const refs = chat.attachmentsRef.current
  if (refs.length === 0) return parts.join('\n\n')
  const { sources, refreshed } = await loadAttachmentSources(refs)
  if (isActive()) chat.setAttachments(refreshed)
  const block = buildAttachmentsPrompt(sources)
  if (block) {
    parts.push(block)
    parts.push(
      `[시스템 참고] 사용자가 이 대화에 메모/폴더 ${refs.length}개를 참조로 첨부했고 그 내용이 위에 이미 제공된다. '이 메모', '첨부한 내용', '위 폴더' 같은 표현은 그 첨부를 가리킨다. 첨부만으로 답할 수 있으면 검색 도구를 부르지 마라.`,
    )
  }
  return parts.join('\n\n')
}

// Tells the model which tools exist when the first step offers only some of them.
function allToolsParagraph(tools: readonly ChatTool[]): string {
  return `이 앱의 전체 도구: ${tools.map((tool) => tool.name).join(', ')}. 이번 요청에는 이 중 일부만 제공될 수 있다. 제공 목록에 없는 도구가 꼭 필요하면 위 이름으로 호출해 보라.`
}

function waitAtMost(jobs: Promise<unknown>[], ms: number): Promise<void> {
  if (jobs.length === 0) return Promise.resolve()
  return new Promise<void>((resolve) => {
    const timer = setTimeout(resolve, ms)
    void Promise.allSettled(jobs).then(() => {
      clearTimeout(timer)
      resolve()
    })
  })
}

export function useChatTurn(chat: ChatConversations, options: { onDataChanged?: () => void; focusInput: () => void }): ChatTurn {
  const [busy, setBusy] = useState(false)
  const [progress, setProgress] = useState<string | null>(null)
  const [error, setError] = useState<string | null>(null)
  const [liveStep, setLiveStep] = useState<number | null>(null)
  const [liveReasoning, setLiveReasoning] = useState('')
  const [registry] = useState(() => new ConfirmRegistry())
  const [reasoning] = useState(() => createLiveReasoning(setLiveReasoning))
  const controller = useRef<AbortController | null>(null)
  const busyRef = useRef(false)
  const background = useRef(new Set<Promise<unknown>>())
  const digests = useRef(new Map<string, Record<string, string>>())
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
      const earlier = base ?? chat.messagesRef.current
      const sent: ChatMessageRecord[] = [...earlier, { role: 'user', content: text }]
      const isActive = () => latest.current.chat.activeIdRef.current === turnId
      setError(null)
      setLiveStep(null)
      reasoning.clear()
      chat.setMessages(sent)
      busyRef.current = true
      setBusy(true)
      const abort = new AbortController()
      controller.current = abort

      // The first output of the turn creates the answer; later ones change it.
      let answerCreated = false
      const updateAnswer = (change: (message: AssistantMessage) => AssistantMessage) => {
        if (!isActive()) return
        const create = !answerCreated
        answerCreated = true
        latest.current.chat.setMessages((messages) => {
          const last = messages[messages.length - 1]
          if (create || last?.role !== 'assistant') return [...messages, change({ role: 'assistant', content: '', timeline: [] })]
          return [...messages.slice(0, -1), change(last)]
        })
      }
      const changeTimeline = (change: (timeline: TimelineEntry[]) => TimelineEntry[]) =>
        updateAnswer((message) => ({ ...message, timeline: change(message.timeline) }))

      const confirm = async (request: ConfirmRequest): Promise<boolean> => {
        const id = genId()
        // Registered before the card shows, so the card never renders as expired.
        const answer = registry.request(id, turnId)
        changeTimeline((timeline) =>
          appendTimelineCard(timeline, id, { kind: 'confirm', id, ...request, confirmLabel: request.confirmLabel || '실행', status: 'pending' }),
        )
        if (isActive()) setProgress('승인 대기 중')
        try {
          const approved = await answer
          changeTimeline((timeline) => setConfirmStatus(timeline, id, approved ? 'approved' : 'rejected'))
          return approved
        } catch (failure) {
          // Left pending in another conversation, where it then shows as expired.
          changeTimeline((timeline) => setConfirmStatus(timeline, id, 'rejected'))
          throw failure
        }
      }

      const ctx: ToolContext = {
        userText: text,
        onProgress: (line) => isActive() && setProgress(line),
        onDataChanged: () => latest.current.options.onDataChanged?.(),
        confirm,
        onCardUpdate: (digestId, patch) => {
          const cache = digests.current
          if (patch.digests && typeof patch.digests === 'object') {
            cache.delete(digestId)
            cache.set(digestId, patch.digests as Record<string, string>)
            while (cache.size > DIGEST_CACHE_MAX) cache.delete(cache.keys().next().value as string)
          }
          changeTimeline((timeline) =>
            timeline.map((entry) =>
              entry.type === 'card' && entry.card.kind === 'search' && entry.card.data.digestId === digestId
                ? { ...entry, card: { ...entry.card, data: { ...entry.card.data, ...patch } } }
                : entry,
            ),
          )
        },
        trackBackground: (job) => {
          background.current.add(job)
          void job.finally(() => background.current.delete(job)).catch(() => undefined)
        },
      }

      const run = async () => {
        // The screen as it is when the user sends, before any wait.
        const screen = screenContextPrompt()
        await waitAtMost([...background.current], DIGEST_WAIT_MS)
        setProgress(chat.attachmentsRef.current.length > 0 ? '첨부한 참조 읽는 중' : '요청 분석 중')
        const available = availableChatTools()
        const routed = available.then((tools) => routeTools(text, historyForRouter(earlier), tools, abort.signal))
        const [prompt, tools, firstStepTools] = await Promise.all([turnSystemPrompt(chat, screen, isActive), available, routed])
        const narrowed = firstStepTools.length < tools.length
        const system = narrowed ? `${prompt}\n\n${allToolsParagraph(tools)}` : prompt
        setProgress('생각하는 중')
        await runChatAgent({
          system,
          history: historyForModel(sent, digests.current),
          tools,
          firstStepTools: narrowed ? firstStepTools : undefined,
          signal: abort.signal,
          ctx,
          onStepStart: (step) => {
            if (!isActive()) return
            reasoning.clear()
            setLiveStep(null)
            setProgress(step === 0 ? '생각하는 중' : '조회 결과 검토 중')
          },
          onChunk: (chunk, streamId) => {
            if (!isActive()) return
            setProgress(null)
            reasoning.clear()
            updateAnswer((message) => ({ ...message, content: message.content + chunk, timeline: appendTimelineText(message.timeline, streamId, chunk) }))
          },
          onReasoning: (chunk) => isActive() && reasoning.push(chunk),
          onTextComplete: (streamId, phase) => {
            changeTimeline((timeline) => completeTimelineText(timeline, streamId, phase))
            if (phase === 'answer' && isActive()) setLiveStep(null)
          },
          onToolResult: (_tool, result, { step, callIndex }) => {
            const card = result.card
            if (!card) return
            changeTimeline((timeline) => appendTimelineCard(timeline, `card-${step}-${callIndex}-${genId()}`, card, step))
            if ((card.kind === 'search' || card.kind === 'rows') && isActive()) setLiveStep(step)
          },
          onToolsUnsupported: () => isActive() && setError(TOOLS_UNSUPPORTED),
        })
      }

      void run()
        .catch((failure: unknown) => {
          if (isAbortError(failure) || !isActive()) return
          setError(failure instanceof Error ? failure.message : String(failure))
        })
        .finally(() => {
          registry.cancelTurn(turnId)
          if (controller.current === abort) controller.current = null
          busyRef.current = false
          setBusy(false)
          setProgress(null)
          setLiveStep(null)
          reasoning.clear()
          const { chat, options } = latest.current
          if (isActive()) {
            chat.setMessages((messages) => {
              const last = messages[messages.length - 1]
              const empty = last?.role === 'assistant' && !last.content && timelineCards(last.timeline).length === 0
              return empty ? messages.slice(0, -1) : messages
            })
            options.focusInput()
          }
          chat.saveNow()
        })
    },
    [registry, reasoning],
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
