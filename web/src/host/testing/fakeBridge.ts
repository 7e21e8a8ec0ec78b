/// A stand-in for the shell's bridge in Vitest: commands answered by registered handlers, events
/// delivered to listeners. It keeps the real bridge's wire rules, so page code meets the same
/// answers: JSON is copied both ways, bytes come back as an ArrayBuffer, and failures are strings.
import type { InvokeArgs, InvokeOptions, ShellBridge, ShellEvent } from '../invoke'

export interface FakeCall {
  cmd: string
  /// The JSON payload as the shell would parse it, or the bytes of a raw payload.
  payload: unknown
  headers: Record<string, string>
}

/// Answers one call. Return the value (bytes for a raw answer); throw a string to fail the call.
export type FakeHandler = (payload: unknown, call: FakeCall) => unknown

export interface FakeBridge {
  /// Answers cmd with handler from now on, replacing any earlier handler of that name.
  handle(cmd: string, handler: FakeHandler): void
  /// Emits an event as the shell does ("vault-changed", "stt-rt"): every listener gets it, later.
  emitFromShell(event: string, payload?: unknown): void
  /// Resolves once every event emitted so far has reached its listeners.
  settle(): Promise<void>
  /// Every command called so far, in order, the event commands included.
  readonly calls: readonly FakeCall[]
  /// Removes the bridge (and the window object it had to create).
  uninstall(): void
}

const EVENT_NAME = /^[A-Za-z0-9\-/:_]+$/

function isBytes(value: unknown): value is ArrayBuffer | ArrayBufferView {
  return value instanceof ArrayBuffer || ArrayBuffer.isView(value)
}

function copyBytes(value: ArrayBuffer | ArrayBufferView): ArrayBuffer {
  const view = value instanceof ArrayBuffer ? new Uint8Array(value) : new Uint8Array(value.buffer, value.byteOffset, value.byteLength)
  return view.slice().buffer
}

// Deeper than this, a value is left to JSON, which also refuses a cycle as the shell's encoder would.
const PLAIN_DEPTH = 64
// What JSON leaves out of an object (and writes as null in an array): undefined, functions, symbols.
const DROPPED = Symbol('dropped')

function viaJson(value: unknown): unknown {
  const text = JSON.stringify(value)
  return text === undefined ? DROPPED : JSON.parse(text)
}

// Arrays, plain objects and scalars are copied directly, which costs a fraction of writing and
// parsing the text; anything else (a toJSON method, a class, a BigInt) takes the JSON path itself.
function plainCopy(value: unknown, depth: number): unknown {
  if (value === null || typeof value === 'string' || typeof value === 'boolean') return value
  // JSON writes -0 as 0 and a number that is not finite as null.
  if (typeof value === 'number') return Number.isFinite(value) ? value + 0 : null
  if (depth >= PLAIN_DEPTH || typeof value !== 'object' || 'toJSON' in value) return viaJson(value)
  if (Array.isArray(value)) {
    const copy = new Array<unknown>(value.length)
    for (let index = 0; index < value.length; index++) {
      const element = plainCopy(value[index], depth + 1)
      copy[index] = element === DROPPED ? null : element
    }
    return copy
  }
  if (Object.getPrototypeOf(value) !== Object.prototype) return viaJson(value)
  const copy: Record<string, unknown> = {}
  // A plain object inherits no enumerable member, so for-in walks its own keys, without the array of them.
  for (const key in value) {
    // Assigning this key would set the copy's prototype instead of adding a member.
    if (key === '__proto__') return viaJson(value)
    const member = plainCopy((value as Record<string, unknown>)[key], depth + 1)
    if (member !== DROPPED) copy[key] = member
  }
  return copy
}

/// What crossing the bridge as JSON leaves of a value: no undefined, no functions, no shared objects.
function overTheWire(value: unknown): unknown {
  const copy = plainCopy(value, 0)
  return copy === DROPPED ? null : copy
}

function failureText(error: unknown): unknown {
  if (typeof error === 'string') return error
  if (error instanceof Error) return error.message
  return overTheWire(error)
}

/// Puts a fake `window.__ORVANE__` in place for one test; call uninstall() afterwards.
export function installFakeBridge(): FakeBridge {
  const global = globalThis as { window?: { __ORVANE__?: ShellBridge } }
  const createdWindow = global.window === undefined
  if (createdWindow) global.window = {}
  const target = global.window!
  const previous = target.__ORVANE__

  const handlers = new Map<string, FakeHandler>()
  const listeners = new Map<string, Map<number, (event: ShellEvent) => void>>()
  const calls: FakeCall[] = []
  let nextListenerId = 1
  let pendingDeliveries = 0
  let waiting: (() => void)[] = []

  function deliver(event: string, payload: unknown) {
    const copy = overTheWire(payload)
    pendingDeliveries++
    // Like the shell's event stream, listeners hear of an event only after the emitter went on.
    setTimeout(() => {
      for (const [id, listener] of [...(listeners.get(event) ?? [])]) {
        try {
          listener({ event, id, payload: copy })
        } catch (error) {
          console.error('[bridge] event handler failed', error)
        }
      }
      if (--pendingDeliveries === 0) {
        const done = waiting
        waiting = []
        done.forEach((resolve) => resolve())
      }
    }, 0)
  }

  function eventName(payload: unknown): string {
    const name = (payload as { event?: unknown } | null)?.event
    if (typeof name !== 'string' || !EVENT_NAME.test(name)) throw 'invalid event name'
    return name
  }

  handlers.set('plugin:event|listen', (payload) => {
    eventName(payload)
    return (payload as { handler?: unknown }).handler ?? null
  })
  handlers.set('plugin:event|unlisten', (payload) => {
    eventName(payload)
    return null
  })
  handlers.set('plugin:event|emit', (payload) => {
    deliver(eventName(payload), (payload as { payload?: unknown }).payload)
    return null
  })

  async function invoke(cmd: string, payload?: InvokeArgs, options?: InvokeOptions): Promise<unknown> {
    const call: FakeCall = {
      cmd,
      payload: isBytes(payload) ? copyBytes(payload) : overTheWire(payload ?? {}),
      headers: options?.headers ? Object.fromEntries(Object.entries(options.headers).map(([name, value]) => [name.toLowerCase(), value])) : {},
    }
    calls.push(call)
    const handler = handlers.get(cmd)
    if (!handler) throw `Command ${cmd} not found`
    let answer: unknown
    try {
      answer = await handler(call.payload, call)
    } catch (error) {
      throw failureText(error)
    }
    return isBytes(answer) ? copyBytes(answer) : overTheWire(answer)
  }

  const bridge: ShellBridge = {
    invoke,
    async listen(event, handler) {
      const id = nextListenerId++
      if (!listeners.has(event)) listeners.set(event, new Map())
      listeners.get(event)!.set(id, handler)
      await invoke('plugin:event|listen', { event, handler: id })
      return id
    },
    async unlisten(event, id) {
      listeners.get(event)?.delete(id)
      await invoke('plugin:event|unlisten', { event, eventId: id })
    },
    convertFileSrc: (path) => '/__asset/' + encodeURIComponent(path),
  }
  target.__ORVANE__ = bridge

  return {
    handle: (cmd, handler) => void handlers.set(cmd, handler),
    emitFromShell: (event, payload) => deliver(event, payload),
    settle: () => (pendingDeliveries === 0 ? Promise.resolve() : new Promise<void>((resolve) => waiting.push(resolve))),
    calls,
    uninstall() {
      if (createdWindow) delete global.window
      else target.__ORVANE__ = previous
    },
  }
}
