import { describe, expect, it } from 'vitest'
import { LOST_CONNECTION, RealtimeVoiceSession, SERVICE_ERROR, type VoiceTransport } from './realtimeVoiceSession'
import type { SttRtEvent } from './sttRtEvent'

const commit = (item: string, session = 1): SttRtEvent => ({ kind: 'committed', item, session })
const done = (item: string, text: string, session = 1): SttRtEvent => ({ kind: 'completed', item, text, session })
const delta = (item: string, text: string, session = 1): SttRtEvent => ({ kind: 'delta', item, text, session })
const closed = (session = 1): SttRtEvent => ({ kind: 'closed', session })

/// A session over a scripted transport; `log` reads what the view was told, one line per callback.
function harness(options: { failStart?: string } = {}) {
  const log: string[] = []
  let handler: ((event: SttRtEvent) => void) | null = null
  let nextRecording = 1
  const shell = { starts: 0, stops: 0, subscribedBeforeStart: false }
  const pendingStarts: (() => void)[] = []
  let holdStarts = false
  const transport: VoiceTransport = {
    async start() {
      shell.starts++
      shell.subscribedBeforeStart = handler !== null
      if (holdStarts) await new Promise<void>((resolve) => pendingStarts.push(resolve))
      if (options.failStart) throw options.failStart
      return nextRecording++
    },
    async stop() {
      shell.stops++
    },
    async subscribe(next) {
      handler = next
      return () => (handler = null)
    },
  }
  const session = new RealtimeVoiceSession(transport, {
    onFinal: (text) => log.push(`final ${text}`),
    onInterim: (text) => log.push(`interim ${text}`),
    onListening: (on) => log.push(on ? 'listening' : 'idle'),
    onError: (message) => log.push(`error ${message}`),
    onLevel: (rms, voiced) => log.push(`level ${rms}${voiced ? ' voiced' : ''}`),
  })
  return {
    session,
    shell,
    log,
    send: (...events: SttRtEvent[]) => events.forEach((event) => handler?.(event)),
    finals: () => log.filter((line) => line.startsWith('final ')).map((line) => line.slice(6)),
    subscribed: () => handler !== null,
    holdStarts() {
      holdStarts = true
    },
    releaseStarts() {
      holdStarts = false
      pendingStarts.splice(0).forEach((resolve) => resolve())
    },
  }
}

describe('RealtimeVoiceSession finals', () => {
  it.each<[string, SttRtEvent[], string[]]>([
    ['wait for the first commit', [commit('A'), commit('B'), commit('C'), done('C', 'c'), done('B', 'b')], []],
    ['come in commit order', [commit('A'), commit('B'), commit('C'), done('C', 'c'), done('B', 'b'), done('A', 'a')], ['a', 'b', 'c']],
    ['hold two behind a missing head', [commit('A'), commit('B'), commit('C'), done('B', 'b'), done('C', 'c')], []],
    ['give up a head once three wait', [commit('A'), commit('B'), commit('C'), commit('D'), done('B', 'b'), done('C', 'c'), done('D', 'd')], ['b', 'c', 'd']],
    [
      'take a given-up head at the end',
      [commit('A'), commit('B'), commit('C'), commit('D'), done('B', 'b'), done('C', 'c'), done('D', 'd'), done('A', 'a')],
      ['b', 'c', 'd', 'a'],
    ],
    ['skip a blank one, which still moves the order', [commit('A'), commit('B'), done('B', 'b'), done('A', '   ')], ['b']],
    ['deliver one without an id at once', [commit('A'), done('', ' 바로 '), done('A', 'a')], [' 바로 ', 'a']],
    ['take a completed event without a commit in arrival order', [done('X', 'x'), done('Y', 'y')], ['x', 'y']],
    ['flush what waits when the service reports an error', [commit('A'), commit('B'), done('B', 'b'), { kind: 'error', session: 1 }], ['b']],
  ])('%s', async (_name, script, finals) => {
    const voice = harness()
    await voice.session.start()
    voice.send(...script)
    expect(voice.finals()).toEqual(finals)
  })

  it('shows the interim text of overlapping items side by side and drops a part once completed', async () => {
    const voice = harness()
    await voice.session.start()
    voice.send(delta('A', ' 안녕'), delta('A', '하세요 '), delta('B', '회의'), done('A', '안녕하세요'), delta('', '  '))
    expect(voice.log.filter((line) => line.startsWith('interim'))).toEqual([
      'interim 안녕',
      'interim 안녕하세요',
      'interim 안녕하세요 회의',
      'interim 회의',
      'interim 회의',
    ])
  })

  it('ignores deltas and levels after a stop but still delivers the completed transcript', async () => {
    const voice = harness()
    await voice.session.start()
    voice.send(commit('A'), { kind: 'level', rms: 800, voiced: true, session: 1 })
    await voice.session.stop()
    voice.send(delta('A', '늦은'), { kind: 'level', rms: 900, session: 1 }, done('A', '늦은 문장'), closed())
    expect(voice.log).toEqual(['listening', 'level 800 voiced', 'interim ', 'idle', 'level 0', 'final 늦은 문장', 'interim '])
    expect(voice.shell.stops).toBe(1)
  })
})

describe('RealtimeVoiceSession recordings', () => {
  it('subscribes before the shell starts and keeps one subscription across starts', async () => {
    const voice = harness()
    await voice.session.start()
    await voice.session.stop()
    await voice.session.start()
    expect(voice.shell).toMatchObject({ starts: 2, subscribedBeforeStart: true })
    voice.session.dispose()
    expect(voice.subscribed()).toBe(false)
  })

  it('on a lost connection delivers what waits, reports it, releases the shell and can start anew', async () => {
    const voice = harness()
    await voice.session.start()
    voice.send(commit('A'), commit('B'), done('B', 'b'), closed())
    expect(voice.log).toEqual(['listening', 'interim ', 'final b', 'interim ', 'idle', 'level 0', `error ${LOST_CONNECTION}`])
    expect(voice.shell.stops).toBe(1)
    await voice.session.start()
    expect(voice.session.isListening).toBe(true)
    expect(voice.shell.starts).toBe(2)
  })

  it('keeps listening when the previous recording ends after a quick pause and resume', async () => {
    const voice = harness()
    await voice.session.start()
    voice.send(commit('A', 1))
    await voice.session.stop()
    await voice.session.start()
    // The first recording winds down: its transcript counts, its end and its noise do not.
    voice.send(delta('A', '끝', 1), { kind: 'level', rms: 700, session: 1 }, done('A', '첫 문장', 1), { kind: 'error', message: 'x', session: 1 }, closed(1))
    voice.send(commit('B', 2), done('B', '둘째 문장', 2))
    expect(voice.session.isListening).toBe(true)
    expect(voice.finals()).toEqual(['첫 문장', '둘째 문장'])
    expect(voice.log.some((line) => line.startsWith('error') || line.startsWith('interim 끝') || line === 'level 700')).toBe(false)
    expect(voice.shell.stops).toBe(1)
  })

  it('takes the events a recording sends before its start answers, and none of another view', async () => {
    const voice = harness()
    voice.holdStarts()
    const starting = voice.session.start()
    await Promise.resolve()
    voice.send(delta('A', '먼저', 1), { kind: 'level', rms: 400, voiced: true, session: 1 }, delta('Z', '남의 것', 7))
    voice.releaseStarts()
    await starting
    expect(voice.log).toEqual(['listening', 'interim 먼저', 'level 400 voiced'])
  })

  it('stops a recording whose start answers after the view asked to stop', async () => {
    const voice = harness()
    voice.holdStarts()
    const starting = voice.session.start()
    await voice.session.stop()
    // What it said before its start answered still counts; its level does not.
    voice.send({ kind: 'level', rms: 500, voiced: true, session: 1 }, done('', '멈추기 전 말'))
    voice.releaseStarts()
    await starting
    expect(voice.session.isListening).toBe(false)
    expect(voice.shell.stops).toBe(1)
    expect(voice.log).toEqual(['final 멈추기 전 말', 'interim '])
  })

  it('reports a failed start and stays idle', async () => {
    const voice = harness({ failStart: '이미 녹음 중입니다' })
    await voice.session.start()
    expect(voice.log).toEqual(['error 이미 녹음 중입니다'])
    expect(voice.session.isListening).toBe(false)
  })

  it('shows the service error text, or its own when the service gave none, and stops', async () => {
    const voice = harness()
    await voice.session.start()
    voice.send({ kind: 'error', message: '', session: 1 })
    expect(voice.log).toEqual(['listening', `error ${SERVICE_ERROR}`, 'interim ', 'idle', 'level 0'])
    expect(voice.shell.stops).toBe(1)
  })

  it('tells nothing once disposed and stops the shell', async () => {
    const voice = harness()
    await voice.session.start()
    voice.session.dispose()
    voice.send(commit('A'), done('A', 'a'), closed())
    await voice.session.start()
    expect(voice.log).toEqual(['listening'])
    expect(voice.shell).toMatchObject({ starts: 1, stops: 1 })
  })
})
