/// The voice session's way to the shell: the speech commands and the "stt-rt" event.
import { invoke, listen } from '../host'
import { getSttStartConfig } from './sttConfig'
import type { VoiceTransport } from './realtimeVoiceSession'
import type { SttRtEvent } from './sttRtEvent'

export const STT_RT_EVENT = 'stt-rt'

export function shellVoiceTransport(): VoiceTransport {
  return {
    async start() {
      const { apiKey, model } = await getSttStartConfig()
      return invoke<number>('stt_rt_start', { apiKey, model })
    },
    async stop() {
      await invoke('stt_rt_stop')
    },
    subscribe: (handler) => listen<SttRtEvent>(STT_RT_EVENT, (event) => handler(event.payload)),
  }
}
