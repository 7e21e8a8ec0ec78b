/// What a chat request adds for the server it goes to: headers, reasoning effort, the thinking switch.
import { isKnownCloudHost, isOpenRouterHost } from './endpoints'
import type { AiConfig } from './profiles'

/// The request headers; the key goes as a Bearer token when there is one.
export function buildHeaders(config: AiConfig): Record<string, string> {
  const headers: Record<string, string> = { 'Content-Type': 'application/json' }
  if (config.apiKey) headers.Authorization = `Bearer ${config.apiKey}`
  return headers
}

/// OpenRouter's `reasoning` member, on every request of the profile; other servers take none.
/// Effort "none" sends nothing; the model default asks for reasoning only when the caller shows it.
export function reasoningParam(config: AiConfig, wantReasoning = false): { reasoning?: { effort?: string } } {
  if (!isOpenRouterHost(config.endpoint)) return {}
  const effort = config.reasoningEffort
  if (effort === 'none') return {}
  if (effort) return { reasoning: { effort } }
  return wantReasoning ? { reasoning: {} } : {}
}

/// Self-hosted servers think only when asked; the cloud APIs take no such switch.
export function thinkParam(config: AiConfig, enable: boolean): { chat_template_kwargs?: { enable_thinking: boolean } } {
  return isKnownCloudHost(config.endpoint) ? {} : { chat_template_kwargs: { enable_thinking: enable } }
}
