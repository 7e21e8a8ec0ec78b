/// The board's voice memo: a new memo card that the voice-memo dialog fills as the user speaks. A
/// memo that is still blank a while after the dialog closed goes again, unless its editor opened.
import { useRef, useState } from 'react'
import type { ItemInput, ItemObject } from '../../data/api'
import { isSttConfigured } from '../../voice/sttConfig'
import { joinTranscript } from '../../voice/joinTranscript'

export const VOICE_MEMO_DISCARD_MS = 3500
export const VOICE_MEMO_NEEDS_KEY = '음성 메모를 쓰려면 설정 > AI 설정 탭의 "음성" 그룹에 OpenAI API 키를 등록하세요'

interface VoiceMemoCardDeps {
  createMemo(): Promise<ItemObject | null>
  patchItem(id: number, patch: ItemInput): unknown
  discardItem(id: number): unknown
  markFresh(id: number): void
  unmarkFresh(id: number): void
  showNotice(text: string): void
}

export function useVoiceMemoCard(deps: VoiceMemoCardDeps) {
  const latest = useRef(deps)
  latest.current = deps
  const [recordingId, setRecordingId] = useState<number | null>(null)
  // Per card: pieces can still arrive for a short while after the dialog closed.
  const transcripts = useRef(new Map<number, string>())
  const discards = useRef(new Map<number, ReturnType<typeof setTimeout>>())

  const begin = async () => {
    const configured = await isSttConfigured().catch(() => false)
    if (!configured) return latest.current.showNotice(VOICE_MEMO_NEEDS_KEY)
    const item = await latest.current.createMemo()
    if (!item) return
    latest.current.markFresh(item.id)
    transcripts.current.set(item.id, '')
    setRecordingId(item.id)
  }

  const append = (id: number, piece: string) => {
    const before = transcripts.current.get(id) ?? ''
    const after = joinTranscript(before, piece)
    if (after === before) return
    transcripts.current.set(id, after)
    latest.current.patchItem(id, { content: after })
  }

  const finish = (id: number) => {
    setRecordingId(null)
    latest.current.unmarkFresh(id)
    // Judged when the time is up, so a piece that came in after closing keeps the memo.
    const timer = setTimeout(() => {
      discards.current.delete(id)
      if ((transcripts.current.get(id) ?? '').trim()) return
      transcripts.current.delete(id)
      latest.current.discardItem(id)
    }, VOICE_MEMO_DISCARD_MS)
    discards.current.set(id, timer)
  }

  /// The card's editor opened: the memo stays, blank or not.
  const keep = (id: number) => {
    const timer = discards.current.get(id)
    if (timer === undefined) return
    clearTimeout(timer)
    discards.current.delete(id)
  }

  return { recordingId, begin, append, finish, keep }
}
