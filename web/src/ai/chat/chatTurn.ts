/// One chat turn: the system prompt of the moment, the tools the router offers first, the wait for the
/// digests of the last searches, and the agent, whose output goes to a sink as the screen shows it.
import { isAbortError } from './abortError'
import { loadAttachmentSources } from './attachmentSources'
import { buildAttachmentsPrompt } from './attachmentsPrompt'
import { runChatAgent } from './chatAgent'
import type { AttachedRef } from './chatAttachments'
import { historyForModel, historyForRouter, type DigestCache } from './chatHistory'
import type { ChatTool, ConfirmRequest, ConfirmStatus, ToolContext } from './chatTool'
import { availableChatTools } from './chatToolRegistry'
import { genId, type ChatMessageRecord } from './conversationStore'
import { screenContextPrompt } from './screenContext'
import { runtimeContext, SYSTEM_PROMPT } from './systemPrompt'
import { appendTimelineCard, appendTimelineText, completeTimelineText, timelineCards, type TimelineEntry } from './timeline'
import { routeTools } from './toolRouter'

const DIGEST_WAIT_MS = 2000
const DIGEST_CACHE_MAX = 50
const TOOLS_UNSUPPORTED = '이 AI 서버는 도구 호출(function calling)을 지원하지 않아 검색·생성 없이 일반 답변만 했습니다. 설정 > AI 설정에서 도구를 지원하는 모델을 등록해 주세요.'

type AssistantMessage = Extract<ChatMessageRecord, { role: 'assistant' }>

/// What a turn shows. Once `isActive` is false (another conversation is on screen) the turn shows
/// nothing more of itself, apart from clearing its progress when it ends.
export interface ChatTurnSink {
  isActive(): boolean
  setMessages(change: (messages: ChatMessageRecord[]) => ChatMessageRecord[]): void
  /// The references attached to the conversation, and their fresh titles once read.
  attachments(): readonly AttachedRef[]
  setAttachments(refs: AttachedRef[]): void
  progress(line: string | null): void
  /// The step whose lookup cards are open while it runs.
  liveStep(step: number | null): void
  /// A streamed piece of the model's reasoning; null clears what is shown.
  reasoning(chunk: string | null): void
  error(text: string | null): void
  /// Resolves with the user's answer to the confirm card of this id; rejects when the turn is stopped.
  confirm(id: string): Promise<boolean>
  dataChanged(): void
}

export interface ChatTurnRequest {
  text: string
  /// The conversation before the user's message.
  earlier: ChatMessageRecord[]
  signal: AbortSignal
}

/// What a chat keeps from one turn to the next: digests that searches finish after their answer was
/// stored, and the jobs still writing them, which the next turn waits for a little.
export class ChatTurnMemory {
  private readonly cache = new Map<string, Record<string, string>>()
  private readonly jobs = new Set<Promise<unknown>>()

  get digests(): DigestCache {
    return this.cache
  }

  remember(digestId: string, digests: Record<string, string>): void {
    this.cache.delete(digestId)
    this.cache.set(digestId, digests)
    while (this.cache.size > DIGEST_CACHE_MAX) this.cache.delete(this.cache.keys().next().value as string)
  }

  track(job: Promise<unknown>): void {
    this.jobs.add(job)
    void job.finally(() => this.jobs.delete(job)).catch(() => undefined)
  }

  /// Resolves when every job has settled, or after `ms` at the latest.
  settled(ms: number): Promise<void> {
    const jobs = [...this.jobs]
    if (jobs.length === 0) return Promise.resolve()
    return new Promise<void>((resolve) => {
      const timer = setTimeout(resolve, ms)
      void Promise.allSettled(jobs).then(() => {
        clearTimeout(timer)
        resolve()
      })
    })
  }
}

function setConfirmStatus(timeline: TimelineEntry[], id: string, status: ConfirmStatus): TimelineEntry[] {
  return timeline.map((entry) =>
    entry.type === 'card' && entry.card.kind === 'confirm' && entry.card.id === id ? { ...entry, card: { ...entry.card, status } } : entry,
  )
}

// A search card's late data goes to the answer that holds the card, which need not be the last
// message any more: its digests may land while the next turn runs.
function patchSearchCard(messages: ChatMessageRecord[], digestId: string, patch: Record<string, unknown>): ChatMessageRecord[] {
  const patched = (entry: TimelineEntry): TimelineEntry =>
    entry.type === 'card' && entry.card.kind === 'search' && entry.card.data.digestId === digestId
      ? { ...entry, card: { ...entry.card, data: { ...entry.card.data, ...patch } } }
      : entry
  const holds = (entry: TimelineEntry) => patched(entry) !== entry
  return messages.map((message) => (message.role === 'assistant' && message.timeline.some(holds) ? { ...message, timeline: message.timeline.map(patched) } : message))
}

/// The system prompt of a turn: the fixed part, the moment, the screen and the attached references.
async function turnSystemPrompt(refs: readonly AttachedRef[], screen: string, sink: ChatTurnSink): Promise<string> {
  const parts = [SYSTEM_PROMPT, runtimeContext()]
  if (screen) parts.push(screen)
  if (refs.length === 0) return parts.join('\n\n')
  const { sources, refreshed } = await loadAttachmentSources(refs)
  if (sink.isActive()) sink.setAttachments(refreshed)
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

function withoutEmptyAnswer(messages: ChatMessageRecord[]): ChatMessageRecord[] {
  const last = messages[messages.length - 1]
  const empty = last?.role === 'assistant' && !last.content && timelineCards(last.timeline).length === 0
  return empty ? messages.slice(0, -1) : messages
}

/// Runs one turn to its end: the user's message and the answer as it streams go to the sink, and an
/// answer that never got text or a card is taken away again. Never rejects; a failure other than the
/// stop shows as the turn's error.
export async function runChatTurn(request: ChatTurnRequest, sink: ChatTurnSink, memory: ChatTurnMemory): Promise<void> {
  const { text, earlier, signal } = request
  const sent: ChatMessageRecord[] = [...earlier, { role: 'user', content: text }]
  const progress = (line: string | null) => sink.isActive() && sink.progress(line)
  sink.error(null)
  sink.liveStep(null)
  sink.reasoning(null)
  sink.setMessages(() => sent)

  // The first output of the turn creates the answer; later ones change it.
  let answerCreated = false
  const updateAnswer = (change: (message: AssistantMessage) => AssistantMessage) => {
    if (!sink.isActive()) return
    const create = !answerCreated
    answerCreated = true
    sink.setMessages((messages) => {
      const last = messages[messages.length - 1]
      if (create || last?.role !== 'assistant') return [...messages, change({ role: 'assistant', content: '', timeline: [] })]
      return [...messages.slice(0, -1), change(last)]
    })
  }
  const changeTimeline = (change: (timeline: TimelineEntry[]) => TimelineEntry[]) =>
    updateAnswer((message) => ({ ...message, timeline: change(message.timeline) }))

  const confirm = async (ask: ConfirmRequest): Promise<boolean> => {
    const id = genId()
    // Waited for before the card shows, so the card never renders as expired.
    const answer = sink.confirm(id)
    changeTimeline((timeline) => appendTimelineCard(timeline, id, { kind: 'confirm', id, ...ask, confirmLabel: ask.confirmLabel || '실행', status: 'pending' }))
    progress('승인 대기 중')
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
    onProgress: progress,
    onDataChanged: () => sink.dataChanged(),
    confirm,
    onCardUpdate: (digestId, patch) => {
      if (patch.digests && typeof patch.digests === 'object') memory.remember(digestId, patch.digests as Record<string, string>)
      if (sink.isActive()) sink.setMessages((messages) => patchSearchCard(messages, digestId, patch))
    },
    trackBackground: (job) => memory.track(job),
  }

  try {
    // The screen as it is when the user sends, before any wait.
    const screen = screenContextPrompt()
    await memory.settled(DIGEST_WAIT_MS)
    const refs = sink.attachments()
    progress(refs.length > 0 ? '첨부한 참조 읽는 중' : '요청 분석 중')
    const available = availableChatTools()
    const routed = available.then((tools) => routeTools(text, historyForRouter(earlier), tools, signal))
    const [prompt, tools, firstStepTools] = await Promise.all([turnSystemPrompt(refs, screen, sink), available, routed])
    const narrowed = firstStepTools.length < tools.length
    progress('생각하는 중')
    await runChatAgent({
      system: narrowed ? `${prompt}\n\n${allToolsParagraph(tools)}` : prompt,
      history: historyForModel(sent, memory.digests),
      tools,
      firstStepTools: narrowed ? firstStepTools : undefined,
      signal,
      ctx,
      onStepStart: (step) => {
        if (!sink.isActive()) return
        sink.reasoning(null)
        sink.liveStep(null)
        sink.progress(step === 0 ? '생각하는 중' : '조회 결과 검토 중')
      },
      onChunk: (chunk, streamId) => {
        if (!sink.isActive()) return
        sink.progress(null)
        sink.reasoning(null)
        updateAnswer((message) => ({ ...message, content: message.content + chunk, timeline: appendTimelineText(message.timeline, streamId, chunk) }))
      },
      onReasoning: (chunk) => sink.isActive() && sink.reasoning(chunk),
      onTextComplete: (streamId, phase) => {
        changeTimeline((timeline) => completeTimelineText(timeline, streamId, phase))
        if (phase === 'answer' && sink.isActive()) sink.liveStep(null)
      },
      onToolResult: (_tool, result, { step, callIndex }) => {
        const card = result.card
        if (!card) return
        changeTimeline((timeline) => appendTimelineCard(timeline, `card-${step}-${callIndex}-${genId()}`, card, step))
        if ((card.kind === 'search' || card.kind === 'rows') && sink.isActive()) sink.liveStep(step)
      },
      onToolsUnsupported: () => sink.isActive() && sink.error(TOOLS_UNSUPPORTED),
    })
  } catch (failure) {
    if (!isAbortError(failure) && sink.isActive()) sink.error(failure instanceof Error ? failure.message : String(failure))
  } finally {
    sink.progress(null)
    sink.liveStep(null)
    sink.reasoning(null)
    if (sink.isActive()) sink.setMessages(withoutEmptyAnswer)
  }
}
