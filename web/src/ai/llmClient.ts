/// The one road from the features to an LLM service. Whole answers here; streamed ones in streamChat.
import { requireConfig } from './aiConfig'
import { apiError, postChat, type ChatMessage, type CompletionOptions } from './chatRequest'
import { stripCodeFence } from './codeFence'
import type { AiProfile } from './profiles'
import { reasoningParam, thinkParam } from './requestParams'
import { stripThinkBlocks } from './thinkFilter'

export type { ChatContentPart, ChatMessage, ChatToolCallMessage, CompletionOptions, ToolDefinition } from './chatRequest'
export { isAiConfigured, requireConfig, resolveAiConfig } from './aiConfig'
export { streamChat, type StreamOptions, type StreamResult } from './streamChat'

/// The error text of an answer that is not JSON; callers that retry compare with it.
export const NOT_JSON_ERROR = '응답이 JSON 형식이 아닙니다'

/// The answer text, without think blocks. Throws "AI API error <status> (<host>)" for a failure
/// status, the "not configured" message without a profile, and the gateway's errors as they are.
export async function chatCompletion(messages: ChatMessage[], options: CompletionOptions = {}): Promise<string> {
  const config = await requireConfig(options.profile ?? 'utility')
  const response = await postChat(
    config,
    {
      model: config.model,
      stream: false,
      max_tokens: options.maxTokens ?? 512,
      temperature: options.temperature ?? 0.3,
      messages,
      ...reasoningParam(config),
      ...thinkParam(config, false),
    },
    options.signal,
  )
  if (!response.ok) {
    await response.body?.cancel()
    throw apiError(response.status, config)
  }
  const answer = (await response.json()) as { choices?: { message?: { content?: unknown } }[] }
  const content = answer.choices?.[0]?.message?.content
  return stripThinkBlocks(typeof content === 'string' ? content : '')
}

/// The outcome of a JSON request: the parsed value, or the reason there is none.
export type JsonAnswer = { data: unknown; error: null } | { data: null; error: string }

/// Asks for a JSON answer (temperature 0.1) and parses it, code fences removed; never throws.
export async function chatJsonDetailed(
  system: string,
  user: string,
  maxTokens = 200,
  profile: AiProfile = 'utility',
  signal?: AbortSignal,
): Promise<JsonAnswer> {
  let text: string
  try {
    const messages: ChatMessage[] = [
      { role: 'system', content: system },
      { role: 'user', content: user },
    ]
    text = await chatCompletion(messages, { profile, maxTokens, temperature: 0.1, signal })
  } catch (error) {
    return { data: null, error: error instanceof Error ? error.message : String(error) }
  }
  try {
    return { data: JSON.parse(stripCodeFence(text)), error: null }
  } catch {
    return { data: null, error: NOT_JSON_ERROR }
  }
}

/// The parsed JSON answer, or null for any failure.
export async function chatJson(system: string, user: string, maxTokens = 200, profile: AiProfile = 'utility'): Promise<unknown> {
  return (await chatJsonDetailed(system, user, maxTokens, profile)).data
}
