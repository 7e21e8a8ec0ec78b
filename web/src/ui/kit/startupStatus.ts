/// The page's one record of where the start-up chain stands, for the views that wait on it.
import { useSyncExternalStore } from 'react'

/// Where the chain stands. The workspace stays held while "holding", so that no edit of the user
/// races the reset and the reconciliation. `damagedDatabase` names where a damaged database file was
/// kept when this start made the database anew and rebuilds it from the vault.
export type StartupStatus = (
  | { phase: 'holding' }
  | { phase: 'released' }
  | { phase: 'done' }
  | { phase: 'failed'; error: string }
) & { damagedDatabase?: string }

let current: StartupStatus = { phase: 'holding' }
const listeners = new Set<() => void>()

export function setStartupStatus(status: StartupStatus): void {
  current = status
  for (const listener of [...listeners]) listener()
}

export function getStartupStatus(): StartupStatus {
  return current
}

/// Calls listener after every change; gives the function that stops it.
export function subscribeStartupStatus(listener: () => void): () => void {
  listeners.add(listener)
  return () => listeners.delete(listener)
}

/// The chain's current status; the component renders again when it changes.
export function useStartupStatus(): StartupStatus {
  return useSyncExternalStore(subscribeStartupStatus, getStartupStatus)
}
