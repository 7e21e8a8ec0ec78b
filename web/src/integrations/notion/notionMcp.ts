/// The MCP client of Notion's hosted endpoint: JSON-RPC over streamable HTTP, one session for the
/// application, tool calls with one retry after a refused token and one after a forgotten session.
import { appFetch } from '../../host/appFetch'
import { getNotionAccessToken } from './notionAuth'
import { CLIENT_NAME, MCP_URL } from './notionConfig'
import { describeToolError, httpError, NotionMcpError } from './notionMcpError'
import { readSseResponse, type JsonRpcMessage } from './notionSse'

export { NotionMcpError }

export const PROTOCOL_VERSION = '2025-06-18'
const CLIENT_INFO = { name: CLIENT_NAME, version: '1' }
const CONNECT_TIMEOUT_MS = 20_000
const ERROR_STATUSES = ['upgrade_required', 'plan_required', 'not_enabled']

interface McpSession {
  id?: string
  protocolVersion: string
}

/// What a tool answered: its text parts joined, and its structured content when it sent one.
export interface NotionToolResult {
  text: string
  structured?: unknown
}

let session: McpSession | null = null
let opening: Promise<McpSession> | null = null
let nextId = 1

interface RpcAnswer {
  response: Response
  message: JsonRpcMessage | null
}

async function rpc(message: JsonRpcMessage, token: string, current: McpSession | null): Promise<RpcAnswer> {
  const headers: Record<string, string> = {
    'Content-Type': 'application/json',
    Accept: 'application/json, text/event-stream',
    Authorization: `Bearer ${token}`,
    // Notion refuses requests that carry the page's origin; an empty value makes the shell send none.
    Origin: '',
  }
  if (current?.id) headers['Mcp-Session-Id'] = current.id
  if (current) headers['MCP-Protocol-Version'] = current.protocolVersion
  const response = await appFetch(MCP_URL, { method: 'POST', headers, body: JSON.stringify(message), connectTimeout: CONNECT_TIMEOUT_MS })
  const id = message.id
  if (typeof id !== 'number' || !response.ok) return { response, message: null }
  if ((response.headers.get('content-type') ?? '').includes('text/event-stream')) return { response, message: await readSseResponse(response, id) }
  if (response.status === 202 || response.status === 204) return { response, message: null }
  try {
    const parsed: unknown = JSON.parse(await response.text())
    return { response, message: parsed !== null && typeof parsed === 'object' && !Array.isArray(parsed) ? (parsed as JsonRpcMessage) : null }
  } catch {
    return { response, message: null }
  }
}

const errorMessageOf = (message: JsonRpcMessage) => {
  const error = message.error as { message?: unknown } | undefined
  return typeof error?.message === 'string' && error.message ? error.message : null
}

function initialize(token: string): Promise<McpSession> {
  opening ??= (async () => {
    const { response, message } = await rpc(
      { jsonrpc: '2.0', id: nextId++, method: 'initialize', params: { protocolVersion: PROTOCOL_VERSION, capabilities: {}, clientInfo: CLIENT_INFO } },
      token,
      null,
    )
    if (!response.ok) throw await httpError(response)
    if (!message || message.error) throw new NotionMcpError(`노션 MCP 초기화 실패 (${(message && errorMessageOf(message)) ?? '응답 없음'})`)
    const result = message.result as { protocolVersion?: unknown } | undefined
    const opened: McpSession = {
      id: response.headers.get('mcp-session-id') ?? undefined,
      protocolVersion: typeof result?.protocolVersion === 'string' ? result.protocolVersion : PROTOCOL_VERSION,
    }
    try {
      await rpc({ jsonrpc: '2.0', method: 'notifications/initialized' }, token, opened)
    } catch {
      // The server learns of it with the next request anyway.
    }
    session = opened
    return opened
  })().finally(() => {
    opening = null
  })
  return opening
}

// A refused answer that is retried is not read; its body is let go at once.
function discard(response: Response): void {
  response.body?.cancel().catch(() => undefined)
}

function toolResultText(result: { content?: unknown }): string {
  if (!Array.isArray(result.content)) return ''
  return result.content
    .filter((part): part is { type: string; text: string } => part?.type === 'text' && typeof part.text === 'string')
    .map((part) => part.text)
    .join('\n')
}

function payloadOf(structured: unknown, text: string): unknown {
  if (structured !== undefined) return structured
  try {
    return JSON.parse(text)
  } catch {
    return undefined
  }
}

function isErrorPayload(payload: unknown): boolean {
  if (payload === null || typeof payload !== 'object' || Array.isArray(payload)) return false
  const data = payload as Record<string, unknown>
  return Boolean(data.error) || data.object === 'error' || (data.status !== undefined && ERROR_STATUSES.includes(String(data.status)))
}

/// Calls a Notion tool by name. Throws `NotionMcpError`, `NotionAuthError`, or the gateway's error
/// when the endpoint cannot be reached.
export async function callNotionTool(name: string, args: Record<string, unknown>, retried = { token: false, session: false }): Promise<NotionToolResult> {
  const token = await getNotionAccessToken(retried.token)
  let current: McpSession
  try {
    current = session ?? (await initialize(token))
  } catch (error) {
    if (error instanceof NotionMcpError && error.status === 401 && !retried.token) return callNotionTool(name, args, { ...retried, token: true })
    throw error
  }
  const { response, message } = await rpc({ jsonrpc: '2.0', id: nextId++, method: 'tools/call', params: { name, arguments: args } }, token, current)
  if ((response.status === 401 && !retried.token) || (response.status === 404 && !retried.session)) discard(response)
  if (response.status === 401 && !retried.token) {
    session = null
    return callNotionTool(name, args, { ...retried, token: true })
  }
  if (response.status === 404 && !retried.session) {
    session = null
    return callNotionTool(name, args, { ...retried, session: true })
  }
  if (!response.ok) throw await httpError(response)
  if (!message) throw new NotionMcpError('노션 MCP 응답이 비어 있습니다.')
  if (message.error) throw new NotionMcpError(`노션 도구 오류: ${errorMessageOf(message) ?? '알 수 없음'}`)
  const result = (message.result ?? {}) as { content?: unknown; isError?: unknown; structuredContent?: unknown }
  const text = toolResultText(result)
  const structured = result.structuredContent
  if (result.isError === true) throw new NotionMcpError(describeToolError(text || (structured !== undefined ? JSON.stringify(structured) : '')))
  const payload = payloadOf(structured, text)
  if (isErrorPayload(payload)) throw new NotionMcpError(describeToolError(JSON.stringify(payload)))
  return structured === undefined ? { text } : { text, structured }
}

/// Forgets the session; the next call opens a new one.
export function resetNotionSession(): void {
  session = null
}

export function resetNotionMcpForTests(): void {
  session = null
  opening = null
  nextId = 1
}
