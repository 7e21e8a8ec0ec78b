/// What the board keeps for the live-search panel: the memo as last typed, whether the panel is
/// collapsed (remembered across runs) and the Shift+Enter trigger of each memo.
import { useRef, useState } from 'react'
import type { LiveDraft } from '../liveSearch/LiveSearchPanel'
import { SEARCH_COLLAPSED_KEY, STACK_SEARCH_W } from './boardConstants'

function readCollapsed(): boolean {
  try {
    return localStorage.getItem(SEARCH_COLLAPSED_KEY) !== '0'
  } catch {
    return true
  }
}

function writeCollapsed(collapsed: boolean): void {
  try {
    localStorage.setItem(SEARCH_COLLAPSED_KEY, collapsed ? '1' : '0')
  } catch {
    // The state still holds for this run.
  }
}

export function useBoardSearchPanel() {
  const draftRef = useRef<LiveDraft | null>(null)
  const [collapsed, setCollapsed] = useState(readCollapsed)
  const [trigger, setTrigger] = useState<{ itemId: number; seq: number; cursor: number | null }>({ itemId: -1, seq: 0, cursor: null })

  const setCollapsedStored = (next: boolean) => {
    writeCollapsed(next)
    setCollapsed(next)
  }

  return {
    draftRef,
    collapsed,
    width: collapsed ? 0 : STACK_SEARCH_W,
    toggle: () => setCollapsedStored(!collapsed),
    setDraft: (id: number, text: string) => {
      draftRef.current = { id, text }
    },
    /// Shift+Enter in a memo: the panel opens and searches around the cursor.
    manualSearch(itemId: number, cursor: number) {
      setCollapsedStored(false)
      setTrigger((last) => ({ itemId, seq: last.seq + 1, cursor }))
    },
    /// The trigger as the memo's panel sees it: 0 until the memo asked.
    triggerOf: (itemId: number) => (trigger.itemId === itemId ? { seq: trigger.seq, cursor: trigger.cursor } : { seq: 0, cursor: null }),
  }
}
