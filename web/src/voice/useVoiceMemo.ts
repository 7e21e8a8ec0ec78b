/// Dictation for a view: one voice session for the view's life, its state as React state.
import { useEffect, useRef, useState } from 'react'
import { RealtimeVoiceSession } from './realtimeVoiceSession'
import { shellVoiceTransport } from './shellVoiceTransport'
import { levelFromRms } from './voiceLevel'

/// How long a session stays subscribed after its view is gone: the shell commits the last
/// utterance and waits 1.5 s before it closes, so its transcript still arrives.
export const DISPOSE_LINGER_MS = 3000

export interface VoiceMemoOptions {
  onFinal(text: string): void
  /// The display level 0 to 1 and whether it is speech.
  onLevel?(level: number, voiced: boolean): void
}

export interface VoiceMemo {
  listening: boolean
  interim: string
  error: string | null
  start(): void
  stop(): void
  toggle(): void
}

export function useVoiceMemo(options: VoiceMemoOptions): VoiceMemo {
  const latest = useRef(options)
  latest.current = options
  const [listening, setListening] = useState(false)
  const [interim, setInterim] = useState('')
  const [error, setError] = useState<string | null>(null)
  const sessionRef = useRef<RealtimeVoiceSession | null>(null)

  const session = () =>
    (sessionRef.current ??= new RealtimeVoiceSession(shellVoiceTransport(), {
      onFinal: (text) => latest.current.onFinal(text),
      onInterim: setInterim,
      onListening: setListening,
      onError: setError,
      onLevel: (rms, voiced) => latest.current.onLevel?.(levelFromRms(rms), voiced),
    }))

  useEffect(
    () => () => {
      const ending = sessionRef.current
      if (!ending) return
      sessionRef.current = null
      void ending.stop()
      setTimeout(() => ending.dispose(), DISPOSE_LINGER_MS)
    },
    [],
  )

  const start = () => {
    setError(null)
    void session().start()
  }
  const stop = () => void sessionRef.current?.stop()
  return {
    listening,
    interim,
    error,
    start,
    stop,
    toggle: () => (sessionRef.current?.isListening ? stop() : start()),
  }
}
