/// Streamed chat completions over server-sent events: visible text, reasoning and tool calls.
import { requireConfig } from './aiConfig'
import { apiError, postChat, type ChatMessage, type CompletionOptions, type ToolDefinition } from './chatRequest'
import type { AiConfig } from './profiles'
import { reasoningParam, thinkParam } from './requestParams'
import { createThinkFilter } from './thinkFilter'
import { createToolCallAccumulator, type ToolCall } from './toolCalls'

export interface StreamOptions extends CompletionOptions {
  /// Offered with `tool_choice` "auto" when the list is not empty.
  tools?: ToolDefinition[]
  /// Visible text, once per network read that carried some.
  onChunk?: (text: string) => void
  /// Reasoning text; only the chat profile reports it.
  onReasoning?: (text: string) => void
}

export interface StreamResult {
  toolCalls: ToolCall[]
  /// The last finish reason the server gave, "" when none.
  finishReason: string
  /// The server refused the tools and the answer came from a repeat without them.
  toolsUnsupported: boolean
}

/// The chat widget shows streamed reasoning from the second frame that carried some, so a single
/// flash of reasoning before the answer is not shown.
export function shouldShowLiveReasoning(count: number): boolean {
  return count >= 2
}

function nonEmptyText(value: unknown): string {
  return typeof value === 'string' ? value : ''
}

/// The reasoning of one streamed delta in whichever member the server uses; "" when none.
export function extractReasoningDelta(delta: unknown): string {
  if (typeof delta !== 'object' || delta === null) return ''
  const fields = delta as Record<string, unknown>
  const direct = nonEmptyText(fields.reasoning) || nonEmptyText(fields.reasoning_content)
  if (direct) return direct
  if (!Array.isArray(fields.reasoning_details)) return ''
  return fields.reasoning_details
    .filter((detail): detail is Record<string, unknown> => typeof detail === 'object' && detail !== null)
    .filter((detail) => !String(detail.type ?? '').includes('encrypted'))
    .map((detail) => nonEmptyText(detail.text) || nonEmptyText(detail.summary))
    .join('')
}

interface StreamEntry {
  visible: string
  think: string
  delta: unknown
  finishReason: string
}

/// An event line longer than this is dropped unread: no answer needs one, and a server that never
/// ends its line must not make the page keep and rescan it.
export const MAX_EVENT_LINE_CHARS = 1 << 20
/// Text, reasoning and tool arguments one answer may bring; the stream is cut there as if the
/// answer had reached its length, so a server that never stops cannot fill the page's memory.
export const MAX_ANSWER_CHARS = 4 << 20

interface EventPayload {
  choices?: { delta?: unknown; finish_reason?: unknown }[]
  error?: unknown
}

// The JSON payload of one event line, or null for comments, other fields, "[DONE]" and junk.
function eventPayload(line: string): EventPayload | null {
  const trimmed = line.replace(/\r$/, '').trim()
  if (!trimmed.startsWith('data:')) return null
  const data = trimmed.slice(5).trim()
  if (!data || data === '[DONE]') return null
  try {
    return JSON.parse(data)
  } catch {
    return null
  }
}

const yieldToPaint = () => new Promise<void>((resolve) => setTimeout(resolve, 0))

// A server that fails after its answer began says so in an event, with the status it would have sent.
function streamFailure(error: unknown, config: AiConfig): Error {
  const code = typeof error === 'object' && error !== null ? Number((error as { code?: unknown }).code) : NaN
  return apiError(Number.isInteger(code) && code >= 400 && code <= 599 ? code : 502, config)
}

function toolArgumentsLength(delta: unknown): number {
  const pieces = (delta as { tool_calls?: unknown } | null)?.tool_calls
  if (!Array.isArray(pieces)) return 0
  let length = 0
  for (const piece of pieces) {
    const args = (piece as { function?: { arguments?: unknown } } | null)?.function?.arguments
    if (typeof args === 'string') length += args.length
  }
  return length
}

/// Streams one answer: visible text to `onChunk`, reasoning to `onReasoning`, tool calls gathered
/// for the result. Throws like `chatCompletion`, and "No response body" for an answer without one;
/// an abort rejects with the gateway's AbortError.
export async function streamChat(messages: ChatMessage[], options: StreamOptions = {}): Promise<StreamResult> {
  const profile = options.profile ?? 'utility'
  const config = await requireConfig(profile)
  const wantReasoning = profile === 'chat' && options.onReasoning !== undefined
  const tools = options.tools && options.tools.length > 0 ? options.tools : undefined
  const body = (withTools: boolean) => ({
    model: config.model,
    stream: true,
    max_tokens: options.maxTokens ?? 1024,
    temperature: options.temperature ?? 0.7,
    messages,
    ...(withTools ? { tools, tool_choice: 'auto' } : {}),
    ...reasoningParam(config, wantReasoning),
    ...thinkParam(config, wantReasoning),
  })

  let response = await postChat(config, body(tools !== undefined), options.signal)
  let toolsUnsupported = false
  // Servers without function calling answer 400 in their own words, so any 400 to a request with
  // tools is asked once more without them; a second failure is reported below.
  if (response.status === 400 && tools) {
    await response.body?.cancel()
    toolsUnsupported = true
    response = await postChat(config, body(false), options.signal)
  }
  if (!response.ok) {
    await response.body?.cancel()
    throw apiError(response.status, config)
  }
  if (!response.body) throw new Error('No response body')

  const filter = createThinkFilter()
  const calls = createToolCallAccumulator()
  let finishReason = ''
  let answerChars = 0
  const reportReasoning = (text: string) => {
    if (text && wantReasoning) options.onReasoning!(text)
  }

  // Handles the complete lines of one read; true when it produced text or reasoning.
  const handleLines = (lines: string[]): boolean => {
    const entries: StreamEntry[] = []
    for (const line of lines) {
      const payload = eventPayload(line)
      if (payload?.error) throw streamFailure(payload.error, config)
      const choice = Array.isArray(payload?.choices) ? payload.choices[0] : undefined
      if (typeof choice !== 'object' || choice === null) continue
      const delta = choice.delta
      const content = (delta as { content?: unknown } | undefined)?.content
      const split = typeof content === 'string' && content ? filter.push(content) : { visible: '', think: '' }
      entries.push({
        visible: split.visible,
        think: extractReasoningDelta(delta) + split.think,
        delta,
        finishReason: typeof choice.finish_reason === 'string' ? choice.finish_reason : '',
      })
    }
    // Reasoning that comes together with the answer is stale by the time it would be shown.
    if (!entries.some((entry) => entry.visible)) entries.forEach((entry) => reportReasoning(entry.think))
    for (const entry of entries) {
      if (entry.visible) options.onChunk?.(entry.visible)
      calls.push(entry.delta)
      if (entry.finishReason) finishReason = entry.finishReason
      answerChars += entry.visible.length + entry.think.length + toolArgumentsLength(entry.delta)
    }
    return entries.some((entry) => entry.visible || entry.think)
  }

  const reader = response.body.getReader()
  const decoder = new TextDecoder()
  let buffer = ''
  // Inside an over-long line: everything up to its end is dropped.
  let skipping = false
  let cut = false
  try {
    for (;;) {
      const { done, value } = await reader.read()
      if (done) break
      let text = decoder.decode(value, { stream: true })
      if (skipping) {
        const end = text.indexOf('\n')
        if (end < 0) continue
        text = text.slice(end + 1)
        skipping = false
      }
      buffer += text
      const lines = buffer.split('\n')
      buffer = lines.pop()!
      if (buffer.length > MAX_EVENT_LINE_CHARS) {
        buffer = ''
        skipping = true
      }
      const produced = handleLines(lines)
      if (answerChars > MAX_ANSWER_CHARS) {
        reader.cancel().catch(() => undefined)
        finishReason = 'length'
        cut = true
        break
      }
      if (produced) await yieldToPaint()
    }
  } catch (error) {
    reader.cancel().catch(() => undefined)
    throw error
  }
  // A last event without its line break still counts.
  if (!skipping && !cut) handleLines([buffer + decoder.decode()])
  const rest = filter.flush()
  if (rest.visible) options.onChunk?.(rest.visible)
  else reportReasoning(rest.think)
  return { toolCalls: calls.finish(), finishReason, toolsUnsupported }
}
