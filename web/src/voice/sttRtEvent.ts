/// The payload of the shell's "stt-rt" event: everything a realtime transcription tells the page.
export type SttRtKind = 'level' | 'speech' | 'committed' | 'delta' | 'completed' | 'error' | 'closed'

export interface SttRtEvent {
  kind: SttRtKind
  /// The number of the recording that sent it, as `stt_rt_start` answered it.
  session?: number
  /// The service's item id of "committed", "delta" and "completed"; "" when it gave none.
  item?: string
  /// A "delta" piece or the "completed" transcript.
  text?: string
  /// The "error" message.
  message?: string
  /// The "level" of the last 100 ms on the 16-bit scale, and whether it counts as speech.
  rms?: number
  voiced?: boolean
}
