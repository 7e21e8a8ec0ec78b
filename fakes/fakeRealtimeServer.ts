// A fake realtime transcription service: a TLS WebSocket under the service's host name, reached
// through ORVANE_CONNECT_TO. Every committed utterance is answered with the next scripted text, as
// interim pieces and then the finished transcript, and every frame is logged with its arrival time.
import { createHash } from 'node:crypto'
import { createServer } from 'node:https'
import type { AddressInfo, Socket } from 'node:net'
import type { TestCa } from './testCa'

export const REALTIME_HOST = 'api.openai.com'

export interface RealtimeFrame {
  type: string
  /** performance.timeOrigin-based milliseconds (Date.now() scale) of its arrival. */
  at: number
  /** For an append: the loudest 20 ms window of its audio, on the 16-bit scale. */
  level?: number
}

export interface RealtimeConnection {
  authorization: string
  /** The model the session was configured with. */
  model: string
  frames: RealtimeFrame[]
  closed: boolean
}

export interface FakeRealtimeServer {
  port: number
  connectTo: string
  connections: RealtimeConnection[]
  /** Answered to the commits in order, across connections; past the end "문장 N". */
  transcripts: string[]
  /** When each transcript was sent, in the same order. */
  answeredAt: number[]
  close: () => Promise<void>
}

const WINDOW = 480

function loudestWindow(base64: string): number {
  const bytes = Buffer.from(base64, 'base64')
  const samples = new Int16Array(bytes.buffer, bytes.byteOffset, Math.floor(bytes.length / 2))
  let loudest = 0
  for (let start = 0; start < samples.length; start += WINDOW) {
    const end = Math.min(samples.length, start + WINDOW)
    let sum = 0
    for (let index = start; index < end; index++) sum += samples[index] * samples[index]
    loudest = Math.max(loudest, Math.sqrt(sum / (end - start)))
  }
  return loudest
}

function frame(opcode: number, payload: Buffer): Buffer {
  const length = payload.length
  const head = length < 126 ? Buffer.from([0x80 | opcode, length]) : length < 65536 ? Buffer.alloc(4) : Buffer.alloc(10)
  if (length >= 126 && length < 65536) {
    head[0] = 0x80 | opcode
    head[1] = 126
    head.writeUInt16BE(length, 2)
  } else if (length >= 65536) {
    head[0] = 0x80 | opcode
    head[1] = 127
    head.writeBigUInt64BE(BigInt(length), 2)
  }
  return Buffer.concat([head, payload])
}

/// Reads the client's masked frames, joining fragments, and hands out whole messages.
function frameReader(onMessage: (opcode: number, payload: Buffer) => void) {
  let pending = Buffer.alloc(0)
  let fragments: Buffer[] = []
  let fragmentOpcode = 0
  return (chunk: Buffer) => {
    pending = Buffer.concat([pending, chunk])
    for (;;) {
      if (pending.length < 2) return
      const fin = (pending[0] & 0x80) !== 0
      const opcode = pending[0] & 0x0f
      let length = pending[1] & 0x7f
      let offset = 2
      if (length === 126) {
        if (pending.length < 4) return
        length = pending.readUInt16BE(2)
        offset = 4
      } else if (length === 127) {
        if (pending.length < 10) return
        length = Number(pending.readBigUInt64BE(2))
        offset = 10
      }
      const masked = (pending[1] & 0x80) !== 0
      const maskAt = offset
      if (masked) offset += 4
      if (pending.length < offset + length) return
      const payload = Buffer.from(pending.subarray(offset, offset + length))
      if (masked) for (let index = 0; index < payload.length; index++) payload[index] ^= pending[maskAt + (index % 4)]
      pending = pending.subarray(offset + length)
      if (opcode >= 0x8) {
        onMessage(opcode, payload)
        continue
      }
      if (opcode !== 0) fragmentOpcode = opcode
      fragments.push(payload)
      if (!fin) continue
      onMessage(fragmentOpcode, Buffer.concat(fragments))
      fragments = []
    }
  }
}

export async function startFakeRealtimeServer(options: { ca: TestCa; transcripts?: string[] }): Promise<FakeRealtimeServer> {
  const { key, cert } = options.ca.issue([REALTIME_HOST])
  const connections: RealtimeConnection[] = []
  const transcripts = options.transcripts ?? []
  const answeredAt: number[] = []
  const sockets = new Set<Socket>()
  let commits = 0

  const server = createServer({ key, cert })
  server.on('upgrade', (request, socket: Socket) => {
    sockets.add(socket)
    socket.on('close', () => sockets.delete(socket))
    const accept = createHash('sha1').update(`${request.headers['sec-websocket-key']}258EAFA5-E914-47DA-95CA-C5AB0DC85B11`).digest('base64')
    socket.write(`HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ${accept}\r\n\r\n`)
    const connection: RealtimeConnection = { authorization: String(request.headers.authorization ?? ''), model: '', frames: [], closed: false }
    connections.push(connection)
    const send = (event: object) => socket.write(frame(0x1, Buffer.from(JSON.stringify(event))))
    let appends = 0

    socket.on('data', frameReader((opcode, payload) => {
      if (opcode === 0x8) {
        connection.closed = true
        socket.end(frame(0x8, Buffer.alloc(0)))
        return
      }
      if (opcode === 0x9) return void socket.write(frame(0xa, payload))
      if (opcode !== 0x1) return
      const message = JSON.parse(payload.toString('utf8')) as { type?: string; audio?: string; session?: { audio?: { input?: { transcription?: { model?: string } } } } }
      const type = message.type ?? ''
      const logged: RealtimeFrame = { type, at: Date.now() }
      connection.frames.push(logged)
      if (type === 'session.update') connection.model = message.session?.audio?.input?.transcription?.model ?? ''
      if (type === 'input_audio_buffer.append') {
        logged.level = loudestWindow(message.audio ?? '')
        if (appends++ === 0) send({ type: 'input_audio_buffer.speech_started' })
      }
      if (type !== 'input_audio_buffer.commit') return
      const text = transcripts[commits] ?? `문장 ${commits + 1}`
      const item = `item_${++commits}`
      send({ type: 'input_audio_buffer.committed', item_id: item })
      const words = text.split(' ')
      words.forEach((word, index) =>
        send({ type: 'conversation.item.input_audio_transcription.delta', item_id: item, delta: index === 0 ? word : ` ${word}` }),
      )
      send({ type: 'conversation.item.input_audio_transcription.completed', item_id: item, transcript: text })
      answeredAt.push(Date.now())
    }))
    socket.on('error', () => socket.destroy())
  })
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve))
  const port = (server.address() as AddressInfo).port
  return {
    port,
    connectTo: `${REALTIME_HOST}:443:127.0.0.1:${port}`,
    connections,
    transcripts,
    answeredAt,
    close: () =>
      new Promise<void>((resolve) => {
        for (const socket of sockets) socket.destroy()
        server.close(() => resolve())
      }),
  }
}
