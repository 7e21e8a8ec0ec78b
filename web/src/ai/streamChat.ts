/// Streamed chat completions over server-sent events: visible text, reasoning and tool calls.
import { requireConfig } from './aiConfig'
import { apiError, postChat, type ChatMessage, type CompletionOptions, type ToolDefinition } from './chatRequest'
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

// A 400 to a request with tools is only a refusal of the tools when the server says so; anything
// else (such as a conversation grown past the context) is an error to report.
const REFUSES_TOOLS = /tool|function/i

interface StreamEntry {
  visible: string
  think: string
  delta: unknown
  finishReason: string
}

// The JSON payload of one event line, or null for comments, other fields, "[DONE]" and junk.
function eventPayload(line: string): { choices?: { delta?: unknown; finish_reason?: unknown }[] } | null {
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

/// Streams one answer: visible text to `onChunk`, reasoning to `onReasoning`, tool calls gathered
/// for the result. Throws like `chatCompletion`, and "No response body" for an answer without one;
/// an abort rejects with the gateway's AbortError.
export async function streamChat(messages: ChatMessage[], options: StreamOptions = {}): Promise<StreamResult> {
  const profile = options.profile ?? 'utility'
  const config = await requireConfig(profile)
  const agentStep = profile === 'chat'
  const wantReasoning = agentStep && options.onReasoning !== undefined
  const tools = options.tools && options.tools.length > 0 ? options.tools : undefined
  const body = (withTools: boolean) => ({
    model: config.model,
    stream: true,
    max_tokens: options.maxTokens ?? 1024,
    temperature: options.temperature ?? 0.7,
    messages,
    ...(withTools ? { tools, tool_choice: 'auto' } : {}),
    ...reasoningParam(config, { agentStep, wantReasoning }),
    ...thinkParam(config, wantReasoning),
  })

  let response = await postChat(config, body(tools !== undefined), options.signal)
  let toolsUnsupported = false
  if (response.status === 400 && tools) {
    if (!REFUSES_TOOLS.test(await response.text())) throw apiError(400, config)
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
  const reportReasoning = (text: string) => {
    if (text && wantReasoning) options.onReasoning!(text)
  }

  // Handles the complete lines of one read; true when it produced text or reasoning.
  const handleLines = (lines: string[]): boolean => {
    const entries: StreamEntry[] = []
    for (const line of lines) {
      const choice = eventPayload(line)?.choices?.[0]
      if (!choice) continue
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
    }
    return entries.some((entry) => entry.visible || entry.think)
  }

  const reader = response.body.getReader()
  const decoder = new TextDecoder()
  let buffer = ''
  try {
    for (;;) {
      const { done, value } = await reader.read()
      if (done) break
      buffer += decoder.decode(value, { stream: true })
      const lines = buffer.split('\n')
      buffer = lines.pop()!
      if (handleLines(lines)) await yieldToPaint()
    }
  } catch (error) {
    reader.cancel().catch(() => undefined)
    throw error
  }
  // A last event without its line break still counts.
  handleLines([buffer + decoder.decode()])
  const rest = filter.flush()
  if (rest.visible) options.onChunk?.(rest.visible)
  else reportReasoning(rest.think)
  return { toolCalls: calls.finish(), finishReason, toolsUnsupported }
}
