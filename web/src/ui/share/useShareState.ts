/// The share state as views read it, kept current with every change.
import { useSyncExternalStore } from 'react'
import { getSentShares, getSharedNote, onShareStateChanged, type SharedNoteEntry } from '../../data/share/shareState'

/// The note's share entry, or undefined while it is not shared.
export function useSharedNoteState(uid: string): SharedNoteEntry | undefined {
  return useSyncExternalStore(onShareStateChanged, () => getSharedNote(uid))
}

/// The sent shares, most recently updated first.
export function useSentShares(): SharedNoteEntry[] {
  return useSyncExternalStore(onShareStateChanged, getSentShares)
}
