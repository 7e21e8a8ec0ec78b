/// The page's one record of where the start-up chain stands, for the views that wait on it.
import { useSyncExternalStore } from 'react'
import type { StartupStatus } from './startupChain'

let current: StartupStatus = { phase: 'holding' }
const listeners = new Set<() => void>()

export function setStartupStatus(status: StartupStatus): void {
  current = status
  for (const listener of listeners) listener()
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener)
  return () => listeners.delete(listener)
}

/// The chain's current status; the component renders again when it changes.
export function useStartupStatus(): StartupStatus {
  return useSyncExternalStore(subscribe, () => current)
}
