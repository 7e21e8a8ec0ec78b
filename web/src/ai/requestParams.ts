/// What a chat request adds for the server it goes to: headers, reasoning effort, the thinking switch.
import { isKnownCloudHost, isOpenRouterHost } from './endpoints'
import type { AiConfig } from './profiles'

/// The request headers; the key goes as a Bearer token when there is one.
export function buildHeaders(config: AiConfig): Record<string, string> {
  const headers: Record<string, string> = { 'Content-Type': 'application/json' }
  if (config.apiKey) headers.Authorization = `Bearer ${config.apiKey}`
  return headers
}

/// What kind of request this is, for the reasoning it should carry.
export interface ReasoningRequest {
  /// A step of the chat agent; only those spend the profile's reasoning effort, so short answers
  /// (routing, titles, analyses) are not starved by thinking.
  agentStep: boolean
  /// The caller shows the reasoning and wants it even at the model's default effort.
  wantReasoning: boolean
}

/// OpenRouter's `reasoning` member; other servers take none. Effort "none" sends nothing.
export function reasoningParam(config: AiConfig, request: ReasoningRequest): { reasoning?: { effort?: string } } {
  if (!isOpenRouterHost(config.endpoint) || !request.agentStep) return {}
  const effort = config.reasoningEffort
  if (effort === 'none') return {}
  if (effort) return { reasoning: { effort } }
  return request.wantReasoning ? { reasoning: {} } : {}
}

/// Self-hosted servers think only when asked; the cloud APIs take no such switch.
export function thinkParam(config: AiConfig, enable: boolean): { chat_template_kwargs?: { enable_thinking: boolean } } {
  return isKnownCloudHost(config.endpoint) ? {} : { chat_template_kwargs: { enable_thinking: enable } }
}
