// A fake OpenAI-compatible LLM service: model lists and chat completions (JSON or SSE), answers
// scripted by the kind of request, switches for the failures servers really show, and a log of
// every chat request. Modes serve the OpenRouter and Anthropic paths and checks.
import type { ServerResponse } from 'node:http'
import { startFakeServer, type FakeServer, type LoggedRequest } from './fakeServer'
import { answerGate, type AnswerGate } from './answerGate'
import type { TestCa } from './testCa'

export type LlmMode = 'openai' | 'openrouter' | 'anthropic'

/** Which requests a scripted reply answers; every given field must match. */
export interface ReplyMatch {
  model?: string
  stream?: boolean
  /** The first system message starts with this. */
  systemPrefix?: string
  /** The first system message holds this text anywhere. */
  systemIncludes?: string
  /** Tools were offered (true) or not (false). */
  withTools?: boolean
  /** The conversation's last message has this role and, when given, contains this text. */
  lastMessage?: { role: string; contains?: string }
}

export interface ScriptedToolCall {
  id?: string
  name: string
  arguments: string
}

export interface LlmReply {
  content?: string
  /** Sent inside "<think>" tags before the content, the tags cut across events. */
  think?: string
  /** Sent as `delta.reasoning` (`message.reasoning` without streaming) before the content. */
  reasoning?: string
  /** Streamed as split deltas: id and name first, the arguments in two more pieces. */
  toolCalls?: ScriptedToolCall[]
  finishReason?: string
  /** Characters of content per streamed event (default 4). */
  chunkSize?: number
  /** Event framing quirks: CRLF line ends, "data:" without its space, junk lines between events. */
  framing?: { crlf?: boolean; noSpace?: boolean; junk?: boolean }
}

export type LlmFault =
  | 'reject-tools' // 400 naming tools to any request that offers them
  | 'reject-tools-plainly' // 400 with a bare "bad request" to any request that offers tools
  | 'context-too-long' // 400 about the context length, tools or not
  | 'unauthorized' // 401 to everything
  | 'server-error' // 500 to chat requests
  | 'stall' // a stream sends its first event and then nothing, until the client goes
  | 'length-empty' // empty content with finish reason "length"

export interface ChatRequestLog {
  path: string
  headers: LoggedRequest['headers']
  body: Record<string, any>
}

export interface FakeLlmServer {
  server: FakeServer
  /** The address a user types for this server. */
  address: string
  /** What the model list answers (the OpenAI `data` entries). */
  models: Record<string, unknown>[]
  /** OpenRouter's per-account list; null answers 404 there. */
  userModels: Record<string, unknown>[] | null
  /** The switched-on failure, or null. */
  fault: LlmFault | null
  /** Every chat request, parsed, in arrival order. */
  chats: ChatRequestLog[]
  /** Streams whose connection is still open. */
  openStreams: number
  /** Embedding vectors by a text they stand for: an input containing the key gets the vector, padded
   * with zeros to the requested dimensions; the first matching key wins, other inputs get `otherVector`. */
  vectors: [key: string, vector: number[]][]
  otherVector: number[]
  /** Every embeddings request, parsed, in arrival order. */
  embeddings: ChatRequestLog[]
  /** The base64 PNG that image generation answers; null answers a list without an image. */
  imageBase64: string | null
  /** Whole chat answers and image answers wait at this gate (to test late answers). */
  gate: AnswerGate
  /** Every image-generation request, parsed, in arrival order. */
  images: ChatRequestLog[]
  /** Answers matching requests with `reply`; later scripts win. Unscripted requests get "ok". */
  script: (match: ReplyMatch, reply: LlmReply) => void
  close: () => Promise<void>
}

export interface FakeLlmOptions {
  mode?: LlmMode
  /** The key requests must carry; any key or none is accepted when unset. */
  apiKey?: string
  /** Serve HTTPS under the mode's real host name (needs `ca`); plain HTTP on 127.0.0.1 otherwise. */
  ca?: TestCa
}

/** A 2 × 2 white PNG. */
export const TINY_PNG_BASE64 =
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAADklEQVR4nGP4DwYMEAoAU7oL9ZisIGcAAAAASUVORK5CYII='

const HOSTS: Record<LlmMode, string> = { openai: 'api.openai.com', openrouter: 'openrouter.ai', anthropic: 'api.anthropic.com' }

function json(response: ServerResponse, status: number, body: unknown) {
  response.writeHead(status, { 'Content-Type': 'application/json' })
  response.end(JSON.stringify(body))
}

function offeredKey(request: LoggedRequest, mode: LlmMode, models: boolean): string {
  if (mode === 'anthropic' && models) return String(request.headers['x-api-key'] ?? '')
  return String(request.headers.authorization ?? '').replace(/^Bearer /, '')
}

function lastMessageMatches(wanted: { role: string; contains?: string }, messages: any[]): boolean {
  const last = messages[messages.length - 1]
  if (last?.role !== wanted.role) return false
  return wanted.contains === undefined || (typeof last.content === 'string' && last.content.includes(wanted.contains))
}

function matches(match: ReplyMatch, body: Record<string, any>): boolean {
  const system = (body.messages ?? []).find((message: any) => message.role === 'system')
  const withTools = Array.isArray(body.tools) && body.tools.length > 0
  return (
    (match.model === undefined || match.model === body.model) &&
    (match.stream === undefined || match.stream === Boolean(body.stream)) &&
    (match.systemPrefix === undefined || (typeof system?.content === 'string' && system.content.startsWith(match.systemPrefix))) &&
    (match.systemIncludes === undefined || (typeof system?.content === 'string' && system.content.includes(match.systemIncludes))) &&
    (match.withTools === undefined || match.withTools === withTools) &&
    (match.lastMessage === undefined || lastMessageMatches(match.lastMessage, body.messages ?? []))
  )
}

function pieces(text: string, size: number): string[] {
  const out: string[] = []
  for (let at = 0; at < text.length; at += size) out.push(text.slice(at, at + size))
  return out
}

// The deltas of a streamed reply, in order.
function streamDeltas(reply: LlmReply): Record<string, unknown>[] {
  const deltas: Record<string, unknown>[] = []
  if (reply.reasoning) deltas.push({ reasoning: reply.reasoning })
  const text = (reply.think !== undefined ? `<think>${reply.think}</think>` : '') + (reply.content ?? '')
  for (const piece of pieces(text, reply.chunkSize ?? 4)) deltas.push({ content: piece })
  if (deltas.length === 0) deltas.push({ content: '' })
  reply.toolCalls?.forEach((call, index) => {
    const half = Math.ceil(call.arguments.length / 2)
    deltas.push({ tool_calls: [{ index, id: call.id ?? `call_fake_${index}`, type: 'function', function: { name: call.name, arguments: '' } }] })
    deltas.push({ tool_calls: [{ index, function: { arguments: call.arguments.slice(0, half) } }] })
    deltas.push({ tool_calls: [{ index, function: { arguments: call.arguments.slice(half) } }] })
  })
  return deltas
}

function sendStream(response: ServerResponse, reply: LlmReply, stall: boolean): Promise<void> {
  const { crlf = false, noSpace = false, junk = false } = reply.framing ?? {}
  const end = crlf ? '\r\n' : '\n'
  const event = (payload: string) => `data:${noSpace ? '' : ' '}${payload}${end}${end}`
  response.writeHead(200, { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-cache' })
  const deltas = streamDeltas(reply)
  const finish = reply.finishReason ?? (reply.toolCalls?.length ? 'tool_calls' : 'stop')
  const events = deltas.map((delta, n) =>
    event(JSON.stringify({ choices: [{ index: 0, delta, finish_reason: n === deltas.length - 1 ? finish : null }] })),
  )
  if (stall) {
    response.write(events[0] ?? event('{"choices":[]}'))
    return new Promise((resolve) => response.on('close', resolve))
  }
  for (const text of events) {
    if (junk) response.write(`: keep-alive${end}event: ping${end}data: {not json${end}${end}`)
    response.write(text)
  }
  response.end(event('[DONE]'))
  return Promise.resolve()
}

function sendWhole(response: ServerResponse, reply: LlmReply) {
  const content = (reply.think !== undefined ? `<think>${reply.think}</think>` : '') + (reply.content ?? '')
  const message: Record<string, unknown> = { role: 'assistant', content }
  if (reply.reasoning) message.reasoning = reply.reasoning
  if (reply.toolCalls?.length) {
    message.tool_calls = reply.toolCalls.map((call, index) => ({
      id: call.id ?? `call_fake_${index}`,
      type: 'function',
      function: { name: call.name, arguments: call.arguments },
    }))
  }
  json(response, 200, { choices: [{ index: 0, message, finish_reason: reply.finishReason ?? 'stop' }] })
}

/** Starts a fake LLM service with two models, "fake/small" and "fake/reasoner". */
export async function startFakeLlmServer(options: FakeLlmOptions = {}): Promise<FakeLlmServer> {
  const mode = options.mode ?? 'openai'
  const server = await startFakeServer(options.ca ? { hostname: HOSTS[mode], ca: options.ca } : {})
  const prefix = mode === 'openrouter' ? '/api/v1' : '/v1'
  const scripts: { match: ReplyMatch; reply: LlmReply }[] = []
  const fake: FakeLlmServer = {
    server,
    address: mode === 'openrouter' ? server.origin : server.origin + '/v1',
    models: [
      { id: 'fake/small', name: 'Fake: Small' },
      { id: 'fake/reasoner', name: 'Fake: Reasoner', reasoning: { supported_efforts: ['high', 'low', 'none'], mandatory: false } },
    ],
    userModels: null,
    fault: null,
    chats: [],
    vectors: [],
    otherVector: [0, 0, 0, 1],
    embeddings: [],
    imageBase64: TINY_PNG_BASE64,
    gate: answerGate(),
    images: [],
    openStreams: 0,
    script: (match, reply) => scripts.push({ match, reply }),
    close: () => server.close(),
  }
  const refused = (request: LoggedRequest, response: ServerResponse, models: boolean): boolean => {
    const wrongKey = options.apiKey !== undefined && offeredKey(request, mode, models) !== options.apiKey
    const badVersion = mode === 'anthropic' && models && request.headers['anthropic-version'] !== '2023-06-01'
    if (fake.fault !== 'unauthorized' && !wrongKey && !badVersion) return false
    json(response, 401, { error: { message: 'invalid api key' } })
    return true
  }

  server.on('GET', `${prefix}/models`, (request, response) => {
    if (!refused(request, response, true)) json(response, 200, { data: fake.models })
  })
  if (mode === 'openrouter') {
    server.on('GET', `${prefix}/models/user`, (request, response) => {
      if (refused(request, response, true)) return
      if (fake.userModels) json(response, 200, { data: fake.userModels })
      else json(response, 404, { error: { message: 'not found' } })
    })
    // OpenRouter answers a key it does not know with 403 here.
    server.on('GET', `${prefix}/key`, (request, response) => {
      const known = options.apiKey === undefined || offeredKey(request, mode, false) === options.apiKey
      if (fake.fault === 'unauthorized' || !known) json(response, 403, { error: { message: 'forbidden' } })
      else json(response, 200, { data: { label: 'fake' } })
    })
  }
  server.on('POST', `${prefix}/embeddings`, (request, response) => {
    const body = JSON.parse(request.body.toString('utf8') || '{}')
    fake.embeddings.push({ path: request.path, headers: request.headers, body })
    if (refused(request, response, false)) return
    if (fake.fault === 'server-error') return json(response, 500, { error: { message: 'internal error' } })
    const inputs: string[] = Array.isArray(body.input) ? body.input : [String(body.input)]
    const size = Number(body.dimensions) || 3072
    const data = inputs.map((text, index) => {
      const vector = fake.vectors.find(([key]) => text.includes(key))?.[1] ?? fake.otherVector
      return { object: 'embedding', index, embedding: [...vector, ...new Array(Math.max(0, size - vector.length)).fill(0)] }
    })
    json(response, 200, { object: 'list', data, model: body.model })
  })
  server.on('POST', `${prefix}/images/generations`, async (request, response) => {
    const body = JSON.parse(request.body.toString('utf8') || '{}')
    fake.images.push({ path: request.path, headers: request.headers, body })
    if (refused(request, response, false)) return
    if (fake.fault === 'server-error') return json(response, 500, { error: { message: 'internal error' } })
    await fake.gate.passed()
    json(response, 200, { created: 0, data: fake.imageBase64 === null ? [{}] : [{ b64_json: fake.imageBase64 }] })
  })
  server.on('POST', `${prefix}/chat/completions`, async (request, response) => {
    const body = JSON.parse(request.body.toString('utf8') || '{}')
    fake.chats.push({ path: request.path, headers: request.headers, body })
    if (refused(request, response, false)) return
    const withTools = Array.isArray(body.tools) && body.tools.length > 0
    if (fake.fault === 'reject-tools' && withTools) {
      return json(response, 400, { error: { message: 'tools is not supported for this model' } })
    }
    if (fake.fault === 'reject-tools-plainly' && withTools) return json(response, 400, { error: { message: 'bad request' } })
    if (fake.fault === 'context-too-long') {
      return json(response, 400, { error: { message: "This model's maximum context length is 8192 tokens" } })
    }
    if (fake.fault === 'server-error') return json(response, 500, { error: { message: 'internal error' } })
    const scripted = [...scripts].reverse().find((entry) => matches(entry.match, body))?.reply ?? { content: 'ok' }
    const reply = fake.fault === 'length-empty' ? { content: '', finishReason: 'length' } : scripted
    if (body.stream) {
      fake.openStreams++
      response.on('close', () => fake.openStreams--)
      await sendStream(response, reply, fake.fault === 'stall')
    }
    else {
      await fake.gate.passed()
      sendWhole(response, reply)
    }
  })
  return fake
}
