import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { McpAnswerStyle } from '@fakes/fakeNotion'
import { connectNotion, NotionAuthError } from './notionAuth'
import { callNotionTool, NotionMcpError, resetNotionSession } from './notionMcp'
import { describeToolError, httpError } from './notionMcpError'
import { fakePage, useNotionTestKit } from './testing/notionTestKit'

const t = useNotionTestKit()

const mcpRequests = () => t.notion.requests.filter((request) => request.path === '/mcp')
const methods = () => mcpRequests().map((request) => request.rpc!.method)
const refreshes = () => t.notion.requests.filter((request) => request.path === '/token' && request.body.includes('grant_type=refresh_token')).length

async function connected(): Promise<void> {
  t.notion.pages = [fakePage(1, { title: '회의록' })]
  await connectNotion()
}

describe('callNotionTool', () => {
  it.each<[string, Partial<McpAnswerStyle>]>([
    ['JSON', { format: 'json' }],
    ['events in LF framing', { format: 'sse', framing: 'lf' }],
    ['events in CRLF framing', { format: 'sse', framing: 'crlf' }],
    ['CRLF events cut into 7-byte writes after noise', { format: 'sse', framing: 'crlf', chunkBytes: 7, noiseFirst: true }],
  ])('reads a tool result answered as %s', async (_, style) => {
    await connected()
    Object.assign(t.notion.style, style)
    const result = await callNotionTool('notion-search', { query: '회의', page_size: 20 })
    expect(JSON.parse(result.text).results.map((hit: { title: string }) => hit.title)).toEqual(['회의록'])
  })

  it('opens one session for concurrent calls and sends its headers, but no page origin', async () => {
    await connected()
    await Promise.all([callNotionTool('notion-search', { query: 'a' }), callNotionTool('notion-search', { query: 'b' })])
    expect(methods()).toEqual(['initialize', 'notifications/initialized', 'tools/call', 'tools/call'])
    const [initialize, initialized, ...calls] = mcpRequests()
    expect(initialize.headers['mcp-protocol-version']).toBeUndefined()
    expect(initialize.headers.accept).toBe('application/json, text/event-stream')
    expect(initialize.rpc).toMatchObject({ id: 1, params: { protocolVersion: '2025-06-18', capabilities: {}, clientInfo: { name: 'Orvane Note', version: '1' } } })
    expect(initialized.rpc).toEqual({ jsonrpc: '2.0', method: 'notifications/initialized' })
    for (const request of [initialized, ...calls]) {
      expect(request.headers['mcp-session-id']).toMatch(/^session-/)
      expect(request.headers['mcp-protocol-version']).toBe('2025-06-18')
    }
    expect(calls.map((request) => request.rpc!.id)).toEqual([2, 3])
    // An empty Origin is the shell's sign to send none.
    const sent = t.kit.bridge.calls
      .filter((call) => call.cmd === 'plugin:http|fetch')
      .map((call) => (call.payload as { clientConfig: { url: string; headers: [string, string][] } }).clientConfig)
      .filter((config) => config.url === 'https://mcp.notion.com/mcp')
    expect(sent).toHaveLength(4)
    for (const config of sent) expect(config.headers).toContainEqual(['origin', ''])
  })

  it.each<[string, number[], string | null, number, number]>([
    ['a 401 refreshes the token and retries once', [401], null, 2, 1],
    ['a 404 opens a new session and retries once', [404], null, 2, 0],
    ['a 401 then a 404 retry both, the second with a fresh token too', [401, 404], null, 3, 2],
    ['a second 401 fails without a third try', [401, 401], '노션 인증이 만료되었습니다.', 2, 1],
    ['a 404 then a 401 retry both', [404, 401], null, 3, 1],
    ['a 429 fails at once', [429], '노션 요청이 너무 잦습니다. 잠시 후 다시 시도하세요.', 1, 0],
  ])('%s', async (_, statuses, failure, toolCalls, tokenRefreshes) => {
    await connected()
    await callNotionTool('notion-search', { query: 'warm' })
    const before = mcpRequests().length
    for (const status of statuses) t.notion.failNext({ method: 'tools/call', status, body: JSON.stringify({ error: 'x' }) })
    const result = callNotionTool('notion-search', { query: '회의' })
    if (failure) await expect(result).rejects.toThrow(new NotionMcpError(failure, statuses.at(-1)))
    else await expect(result).resolves.toMatchObject({ text: expect.stringContaining('회의록') })
    const after = mcpRequests().slice(before)
    expect(after.filter((request) => request.rpc!.method === 'tools/call')).toHaveLength(toolCalls)
    expect(refreshes()).toBe(tokenRefreshes)
  })

  it('retries an initialize refused with 401 with a fresh token', async () => {
    await connected()
    t.notion.expireAccessToken()
    await expect(callNotionTool('notion-search', { query: '회의' })).resolves.toBeTruthy()
    expect(refreshes()).toBe(1)
    expect(methods()).toEqual(['initialize', 'initialize', 'notifications/initialized', 'tools/call'])
  })

  it('reports the missing connection as NotionAuthError', async () => {
    await expect(callNotionTool('notion-search', { query: 'a' })).rejects.toBeInstanceOf(NotionAuthError)
  })

  it.each([
    ['an initialize answered with a JSON-RPC error', 'initialize', JSON.stringify({ jsonrpc: '2.0', id: 1, error: { message: 'bad version' } }), '노션 MCP 초기화 실패 (bad version)'],
    ['an initialize without answer', 'initialize', '', '노션 MCP 초기화 실패 (응답 없음)'],
    ['a tool call answered with a JSON-RPC error', 'tools/call', JSON.stringify({ jsonrpc: '2.0', id: 2, error: { message: 'boom' } }), '노션 도구 오류: boom'],
    ['a tool call answered with no JSON', 'tools/call', 'ok', '노션 MCP 응답이 비어 있습니다.'],
    ['a tool error result with only structured content', 'tools/call', JSON.stringify({ jsonrpc: '2.0', id: 2, result: { content: [], isError: true, structuredContent: { code: 'rate_limited', message: 'rate limit' } } }), '노션 요청이 너무 잦습니다. 잠시 후 다시 시도하세요.'],
    ['a result whose payload says plan_required', 'tools/call', JSON.stringify({ jsonrpc: '2.0', id: 2, result: { content: [{ type: 'text', text: '{"status":"plan_required"}' }] } }), '노션 요금제 또는 사용량 제한으로 조회하지 못했습니다. 노션의 워크스페이스 이용 상태를 확인해 주세요.\n{"status":"plan_required"}'],
  ])('fails on %s', async (_, method, body, message) => {
    await connected()
    t.notion.failNext({ method, status: 200, body })
    await expect(callNotionTool('notion-search', { query: 'a' })).rejects.toThrow(new NotionMcpError(message))
  })

  it('sends no session id after a server that named none, but the protocol version', async () => {
    await connected()
    t.notion.failNext({ method: 'initialize', status: 200, body: JSON.stringify({ jsonrpc: '2.0', id: 1, result: { protocolVersion: '2025-03-26' } }) })
    t.notion.forgetSessions()
    await callNotionTool('notion-search', { query: 'a' }).catch(() => undefined)
    const [, notification] = mcpRequests()
    expect(notification.headers['mcp-session-id']).toBeUndefined()
    expect(notification.headers['mcp-protocol-version']).toBe('2025-03-26')
    resetNotionSession()
  })
})

describe('httpError', () => {
  beforeEach(() => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined)
  })
  afterEach(() => vi.restoreAllMocks())

  it.each([
    [429, '', '노션 요청이 너무 잦습니다. 잠시 후 다시 시도하세요.'],
    [401, '{"error":"invalid_token"}', '노션 인증이 만료되었습니다.'],
    [403, '{"message":"Invalid Origin header"}', '노션이 요청을 거부했습니다 (403: Invalid Origin header). 권한 문제가 아니라 앱 요청 헤더 문제입니다 — 앱을 최신 빌드로 다시 실행하세요.'],
    [403, '', '노션 페이지 또는 뷰에 접근하지 못했습니다. 연결한 워크스페이스와 해당 링크의 열람 권한을 확인해 주세요.\nforbidden'],
    [500, '<html><body><h1>Internal</h1>  error</body></html>', '노션 MCP 요청 실패 (HTTP 500: Internal error)'],
    [502, '{"error":{"message":"upstream down"}}', '노션 MCP 요청 실패 (HTTP 502: upstream down)'],
    [503, '', '노션 MCP 요청 실패 (HTTP 503)'],
  ])('HTTP %i with %j', async (status, body, message) => {
    const error = await httpError(new Response(body, { status }))
    expect(error).toEqual(new NotionMcpError(message, status))
    expect(error.status).toBe(status)
  })
})

describe('describeToolError', () => {
  it.each([
    ['', '노션 도구가 오류를 반환했습니다.'],
    ['  Upgrade to Plus  ', '노션 요금제 또는 사용량 제한으로 조회하지 못했습니다. 노션의 워크스페이스 이용 상태를 확인해 주세요.\nUpgrade to Plus'],
    ['Too Many Requests', '노션 요청이 너무 잦습니다. 잠시 후 다시 시도하세요.'],
    ['invalid_grant', '노션 인증이 만료되었습니다. 다시 연결해 주세요.'],
    ['Unknown tool: x', '노션 조회 요청을 처리하지 못했습니다. 앱을 최신 버전으로 실행해 주세요.\nUnknown tool: x'],
    ['Could not find page', '노션 페이지 또는 뷰에 접근하지 못했습니다. 연결한 워크스페이스와 해당 링크의 열람 권한을 확인해 주세요.\nCould not find page'],
    ['something else', 'something else'],
  ])('%j', (text, message) => expect(describeToolError(text)).toBe(message))
})
