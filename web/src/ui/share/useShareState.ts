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

/// The share entry of a note by uid, for a view that draws many notes: it subscribes once, re-renders
/// with every change, and reads entries while it renders.
export function useSharedNoteLookup(): (uid: string) => SharedNoteEntry | undefined {
  useSyncExternalStore(onShareStateChanged, getSentShares)
  return getSharedNote
}
