/// One user turn of the chat: streamed model steps on the "chat" profile, the tools the model asks
/// for run one by one and fed back, until an answer stands.
import type { ChatMessage } from '../chatRequest'
import { streamChat, type StreamOptions, type StreamResult } from '../streamChat'
import { parseToolArguments, type ToolCall } from '../toolCalls'
import { abortError, isAbortError } from './abortError'
import { refreshBuiltinChatModel } from './builtinChatModel'
import { toOpenAiTools, type ChatTool, type ToolContext, type ToolResult } from './chatTool'

export const MAX_TOOL_STEPS = 6
export const DEFAULT_MAX_TOKENS = 8192
export const GROUNDED_TEMPERATURE = 0.3
const DEFAULT_TEMPERATURE = 0.7

export const FORCED_FINAL_ID = 'forced-final'
const CLOSING_REQUEST = '[시스템] 추가 도구 호출 없이, 지금까지의 도구 결과를 종합해 사용자 요청에 대한 최종 답변만 한국어로 간결히 작성하라.'
const CLOSING_FALLBACK = '결과를 정리하지 못했습니다. 위에 표시된 카드를 참고해 주세요.'
const BAD_ARGUMENTS = '인자를 JSON으로 해석하지 못했습니다. 인자를 다시 정확한 JSON으로 보내세요.'

export type TextPhase = 'answer' | 'process'

export interface ChatAgentOptions {
  system: string
  history: ChatMessage[]
  tools: ChatTool[]
  /// Offered in the first step only; later steps offer every tool again.
  firstStepTools?: ChatTool[]
  maxSteps?: number
  temperature?: number
  maxTokens?: number
  signal?: AbortSignal
  ctx: ToolContext
  onStepStart?: (step: number) => void
  onChunk: (text: string, streamId: string) => void
  onReasoning?: (text: string, streamId: string) => void
  onTextComplete?: (streamId: string, phase: TextPhase) => void
  onToolResult?: (tool: ChatTool, result: ToolResult, where: { step: number; callIndex: number }) => void
  onToolsUnsupported?: () => void
}

/// The streaming client the loop talks to; tests hand in a scripted one.
export type StreamChatFn = (messages: ChatMessage[], options: StreamOptions) => Promise<StreamResult>

function throwIfAborted(signal: AbortSignal | undefined): void {
  if (signal?.aborted) throw abortError()
}

// Runs one call; an abort goes on, any other failure becomes the text the model reads.
async function runCall(tool: ChatTool, args: Record<string, unknown>, ctx: ToolContext, signal?: AbortSignal): Promise<ToolResult> {
  try {
    return await tool.run(args, ctx)
  } catch (error) {
    if (isAbortError(error) || signal?.aborted) throw isAbortError(error) ? error : abortError()
    return { content: `도구 실행에 실패했습니다: ${error instanceof Error ? error.message : String(error)}` }
  }
}

/// Runs the turn. Resolves when it is over; rejects with the abort error when the signal fires or a
/// confirmation is cancelled, and with the client's error when a request fails.
export async function runChatAgent(options: ChatAgentOptions, stream: StreamChatFn = streamChat): Promise<void> {
  const { signal, ctx } = options
  await refreshBuiltinChatModel()
  throwIfAborted(signal)

  const steps = Math.min(MAX_TOOL_STEPS, Math.max(0, Math.floor(options.maxSteps ?? MAX_TOOL_STEPS)))
  const allTools = toOpenAiTools(options.tools)
  const firstTools = options.firstStepTools?.length ? toOpenAiTools(options.firstStepTools) : allTools
  const messages: ChatMessage[] = [{ role: 'system', content: options.system }, ...options.history]
  let temperature = options.temperature ?? DEFAULT_TEMPERATURE
  let maxTokens = options.maxTokens ?? DEFAULT_MAX_TOKENS

  const streamStep = (streamId: string, tools: StreamOptions['tools']) => {
    let text = ''
    const result = stream(messages, {
      profile: 'chat',
      temperature,
      maxTokens,
      signal,
      tools,
      onChunk: (chunk) => {
        text += chunk
        options.onChunk(chunk, streamId)
      },
      onReasoning: options.onReasoning ? (chunk) => options.onReasoning!(chunk, streamId) : undefined,
    })
    return result.then((outcome) => ({ ...outcome, text }))
  }

  for (let step = 0; step <= steps; step++) {
    options.onStepStart?.(step)
    const streamId = `step-${step}`
    const tools = step === steps ? undefined : step === 0 ? firstTools : allTools
    const { toolCalls, finishReason, toolsUnsupported, text } = await streamStep(streamId, tools)
    throwIfAborted(signal)

    if (toolsUnsupported) {
      if (text) options.onTextComplete?.(streamId, 'answer')
      options.onToolsUnsupported?.()
      return
    }
    if (toolCalls.length === 0) {
      if (text.trim()) {
        options.onTextComplete?.(streamId, 'answer')
        return
      }
      if (finishReason === 'length') maxTokens *= 2
      break
    }
    if (text) options.onTextComplete?.(streamId, 'process')
    messages.push({
      role: 'assistant',
      content: text,
      tool_calls: toolCalls.map((call) => ({ id: call.id, type: 'function', function: { name: call.name, arguments: call.arguments } })),
    })
    if (await runCalls(toolCalls, step)) return
  }

  // Closing step: no tools, only the answer from what was gathered.
  messages.push({ role: 'user', content: CLOSING_REQUEST })
  options.onStepStart?.(steps + 1)
  const { text } = await streamStep(FORCED_FINAL_ID, undefined)
  throwIfAborted(signal)
  if (!text.trim()) options.onChunk(CLOSING_FALLBACK, FORCED_FINAL_ID)
  options.onTextComplete?.(FORCED_FINAL_ID, 'answer')

  // Runs the step's calls in order; true when a terminal result ended the turn.
  async function runCalls(calls: ToolCall[], step: number): Promise<boolean> {
    const toolMessage = (call: ToolCall, content: string) => messages.push({ role: 'tool', tool_call_id: call.id, content })
    for (const [callIndex, call] of calls.entries()) {
      const tool = options.tools.find((candidate) => candidate.name === call.name)
      if (!tool) {
        toolMessage(call, `알 수 없는 도구입니다: ${call.name}. 다른 방법으로 답하세요.`)
        continue
      }
      const args = parseToolArguments(call.arguments)
      if (!args) {
        toolMessage(call, BAD_ARGUMENTS)
        continue
      }
      const result = await runCall(tool, args, ctx, signal)
      throwIfAborted(signal)
      options.onToolResult?.(tool, result, { step, callIndex })
      if (result.grounded) temperature = Math.min(temperature, GROUNDED_TEMPERATURE)
      if (result.terminal && callIndex === calls.length - 1) {
        const terminalId = `terminal-${step}-${callIndex}`
        if (result.content) {
          options.onChunk(result.content, terminalId)
          options.onTextComplete?.(terminalId, 'answer')
        }
        return true
      }
      toolMessage(call, result.content)
    }
    return false
  }
}
