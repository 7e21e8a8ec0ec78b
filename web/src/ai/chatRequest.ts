/// The chat-completions request itself: message types and the POST through the gateway.
import { appFetch } from '../host/appFetch'
import { hostOf, LLM_CONNECT_TIMEOUT_MS } from './endpoints'
import type { AiConfig, AiProfile } from './profiles'
import { buildHeaders } from './requestParams'

export type ChatContentPart = { type: 'text'; text: string } | { type: 'image_url'; image_url: { url: string } }

/// A call the assistant made, as it goes back to the server in the conversation.
export interface ChatToolCallMessage {
  id: string
  type: 'function'
  function: { name: string; arguments: string }
}

/// A message in the OpenAI form; images go as content parts.
export interface ChatMessage {
  role: 'system' | 'user' | 'assistant' | 'tool'
  content: string | ChatContentPart[] | null
  tool_calls?: ChatToolCallMessage[]
  tool_call_id?: string
}

/// A tool offered to the model, in the OpenAI function form.
export interface ToolDefinition {
  type: 'function'
  function: { name: string; description?: string; parameters?: Record<string, unknown> }
}

export interface CompletionOptions {
  /// "utility" unless the chat agent asks.
  profile?: AiProfile
  maxTokens?: number
  temperature?: number
  /// Stops the request; the call then rejects with the gateway's AbortError.
  signal?: AbortSignal
}

/// The error of an answer with a failure status; the key never appears in it.
export function apiError(status: number, config: AiConfig): Error {
  return new Error(`AI API error ${status} (${hostOf(config.endpoint)})`)
}

/// POSTs the body to the profile's endpoint; resolves with any status.
export function postChat(config: AiConfig, body: Record<string, unknown>, signal: AbortSignal | undefined): Promise<Response> {
  return appFetch(config.endpoint, {
    method: 'POST',
    headers: buildHeaders(config),
    body: JSON.stringify(body),
    connectTimeout: LLM_CONNECT_TIMEOUT_MS,
    signal,
  })
}
