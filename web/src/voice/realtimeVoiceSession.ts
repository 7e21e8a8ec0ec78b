/// One dictation or voice-memo session of a view: turns the "stt-rt" events of the recordings it
/// starts into finished text (in the order the audio was committed), interim text, listening,
/// errors and the input level.
import { errorText } from '../data/errorText'
import type { SttRtEvent } from './sttRtEvent'

export const LOST_CONNECTION = '실시간 전사 연결이 끊어졌습니다 — 재개를 눌러 다시 연결하세요'
export const SERVICE_ERROR = '실시간 전사 오류'
/// Finished texts that may wait behind a commit whose transcript never came before it is given up.
const WAITING_LIMIT = 3

export interface VoiceTransport {
  /// Starts a recording in the shell; resolves to its number, which each of its events carries.
  start(): Promise<number>
  stop(): Promise<void>
  /// Registers the handler for every event; resolves, once it is in place, to its remover.
  subscribe(handler: (event: SttRtEvent) => void): Promise<() => void>
}

export interface VoiceCallbacks {
  /// A finished piece, never blank.
  onFinal(text: string): void
  /// The text being spoken now; "" clears it.
  onInterim(text: string): void
  onListening(listening: boolean): void
  onError(message: string): void
  /// The raw level of the last 100 ms and whether it was speech.
  onLevel?(rms: number, voiced: boolean): void
}

export class RealtimeVoiceSession {
  private listening = false
  private disposed = false
  private starting = false
  private stopWhenStarted = false
  private unsubscribe: (() => void) | null = null
  /// The number of the latest recording; events of earlier ones still bring their transcripts.
  private recording: number | null = null
  private readonly earlier = new Set<number>()
  /// Events of a recording not known yet, held while a start waits for its number.
  private early: SttRtEvent[] = []
  private order: string[] = []
  private readonly interims = new Map<string, string>()
  private readonly finals = new Map<string, string>()

  constructor(
    private readonly transport: VoiceTransport,
    private readonly cb: VoiceCallbacks,
  ) {}

  get isListening(): boolean {
    return this.listening
  }

  async start(): Promise<void> {
    if (this.listening || this.disposed) return
    // A second press while connecting takes back a stop asked for meanwhile.
    this.stopWhenStarted = false
    if (this.starting) return
    this.starting = true
    try {
      await this.startRecording()
    } finally {
      this.starting = false
      this.early = []
    }
  }

  private async startRecording(): Promise<void> {
    let number: number
    try {
      // The listener is in place before the recording starts, so its first events are not missed.
      if (!this.unsubscribe) {
        const remove = await this.transport.subscribe((event) => this.handle(event))
        if (this.disposed) return remove()
        this.unsubscribe = remove
      }
      number = await this.transport.start()
    } catch (error) {
      this.cb.onError(errorText(error))
      return
    }
    if (this.recording !== null) this.earlier.add(this.recording)
    this.recording = number
    if (this.disposed || this.stopWhenStarted) {
      this.stopShell()
    } else {
      this.listening = true
      this.cb.onListening(true)
    }
    for (const event of this.early) if (event.session === number) this.handle(event)
  }

  /// Stops listening; transcripts of what was already said still arrive afterwards.
  async stop(): Promise<void> {
    if (this.starting) this.stopWhenStarted = true
    if (!this.listening) return
    this.quiet()
    await this.transport.stop().catch(() => undefined)
  }

  dispose(): void {
    if (this.disposed) return
    this.disposed = true
    if (this.listening) {
      this.listening = false
      this.stopShell()
    }
    this.unsubscribe?.()
    this.unsubscribe = null
  }

  handle(event: SttRtEvent): void {
    if (this.disposed) return
    const from = event.session
    if (from === undefined || from === this.recording) this.apply(event)
    else if (this.earlier.has(from)) this.applyLate(event)
    else if (this.starting) this.early.push(event)
  }

  // A recording stopped before the current one winds down for a while: its transcripts count, but
  // its end, errors, levels and interim text must not touch the recording that followed it.
  private applyLate(event: SttRtEvent): void {
    if (event.kind === 'committed' || event.kind === 'completed') this.apply(event)
    else if (event.kind === 'closed') this.flushAll()
  }

  private apply(event: SttRtEvent): void {
    const id = event.item ?? ''
    switch (event.kind) {
      case 'committed':
        if (id && !this.order.includes(id)) this.order.push(id)
        this.flushInOrder()
        return
      case 'delta':
        if (!this.listening) return
        this.interims.set(id, (this.interims.get(id) ?? '') + (event.text ?? ''))
        this.renderInterim()
        return
      case 'completed': {
        this.interims.delete(id)
        const text = event.text ?? ''
        if (id) {
          if (!this.order.includes(id)) this.order.push(id)
          this.finals.set(id, text)
          this.flushInOrder()
        } else if (text.trim()) {
          this.cb.onFinal(text)
        }
        this.renderInterim()
        return
      }
      case 'level':
        if (this.listening) this.cb.onLevel?.(event.rms ?? 0, event.voiced ?? false)
        return
      case 'error':
        this.cb.onError(event.message || SERVICE_ERROR)
        this.flushAll()
        void this.stop()
        return
      case 'closed':
        this.flushAll()
        if (!this.listening) return
        this.quiet()
        this.cb.onError(LOST_CONNECTION)
        // The shell keeps an ended recording until it is stopped; a later start needs the slot.
        this.stopShell()
        return
      case 'speech':
        return
    }
  }

  private quiet(): void {
    this.listening = false
    this.interims.clear()
    this.cb.onInterim('')
    this.cb.onListening(false)
    this.cb.onLevel?.(0, false)
  }

  private stopShell(): void {
    this.transport.stop().catch(() => undefined)
  }

  private deliver(id: string): void {
    const text = this.finals.get(id)
    this.finals.delete(id)
    if (text?.trim()) this.cb.onFinal(text)
  }

  private flushInOrder(): void {
    for (;;) {
      while (this.order.length > 0 && this.finals.has(this.order[0])) this.deliver(this.order.shift()!)
      if (this.order.length === 0 || this.finals.size < WAITING_LIMIT) return
      // The head's transcript is overdue: enough others wait behind it.
      this.order.shift()
    }
  }

  private flushAll(): void {
    for (const id of this.order) if (this.finals.has(id)) this.deliver(id)
    this.order = []
    this.finals.clear()
  }

  private renderInterim(): void {
    const parts = [...this.interims.values()].map((text) => text.trim()).filter(Boolean)
    this.cb.onInterim(parts.join(' '))
  }
}
