/// Server addresses of the LLM services: host tests and the endpoints derived from what the user typed.

export const OPENROUTER_HOST = 'openrouter.ai'
export const OPENAI_HOST = 'api.openai.com'
export const ANTHROPIC_HOST = 'api.anthropic.com'
export const XAI_HOST = 'api.x.ai'

/// OpenRouter's account endpoint that tells whether a key is valid.
export const OPENROUTER_KEY_URL = `https://${OPENROUTER_HOST}/api/v1/key`

/// Time allowed to reach an LLM service, in milliseconds.
export const LLM_CONNECT_TIMEOUT_MS = 15_000

const KNOWN_CLOUD_HOSTS: ReadonlySet<string> = new Set([OPENROUTER_HOST, OPENAI_HOST, ANTHROPIC_HOST, XAI_HOST])

const CHAT_PATH = '/chat/completions'

/// The host name of the trimmed address, or "" when it does not parse as a URL.
export function hostOf(url: string): string {
  try {
    return new URL(url.trim()).hostname
  } catch {
    return ''
  }
}

/// The origin (scheme, host and port) of the trimmed address, or "" when it does not parse as a URL.
export function originOf(url: string): string {
  try {
    const origin = new URL(url.trim()).origin
    return origin === 'null' ? '' : origin
  } catch {
    return ''
  }
}

/// True when a key stored with the address `savedFor` may go to `target` unasked: both name one origin.
export function isSameKeyOrigin(savedFor: string, target: string): boolean {
  const origin = originOf(savedFor)
  return origin !== '' && origin === originOf(target)
}

/// True when the address is on OpenRouter's API host.
export function isOpenRouterHost(url: string): boolean {
  return hostOf(url) === OPENROUTER_HOST
}

/// True for the four cloud APIs; every other host counts as a self-hosted server.
export function isKnownCloudHost(url: string): boolean {
  return KNOWN_CLOUD_HOSTS.has(hostOf(url))
}

// OpenRouter serves its API below "/api", which users often leave out.
function normalizeBaseUrl(address: string): string {
  const base = address.trim().replace(/\/+$/, '')
  if (!base || !isOpenRouterHost(base)) return base
  return new URL(base).pathname.replace(/\/+$/, '') === '' ? `${base}/api` : base
}

/// The chat-completions URL for an address as typed ("" for an empty one).
export function normalizeChatEndpoint(address: string): string {
  const base = normalizeBaseUrl(address)
  if (!base || base.endsWith(CHAT_PATH)) return base
  return base.endsWith('/v1') ? base + CHAT_PATH : `${base}/v1${CHAT_PATH}`
}

/// The model-list URL for an address as typed ("" for an empty one).
export function normalizeModelsEndpoint(address: string): string {
  const base = normalizeBaseUrl(address)
  if (!base) return ''
  if (base.endsWith(CHAT_PATH)) return base.slice(0, -CHAT_PATH.length) + '/models'
  return base.endsWith('/v1') ? `${base}/models` : `${base}/v1/models`
}
