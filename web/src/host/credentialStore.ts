/// The store key of the secret settings, kept by the system's credential store.
import { invoke } from './invoke'

let storeKey: Promise<string> | null = null

/// Base64 of the 32-byte key; fetched once per page. A failure is not kept, so the next call asks again.
export function secretStoreKey(): Promise<string> {
  storeKey ??= invoke<string>('plugin:credential-store|get_store_key').catch((error) => {
    storeKey = null
    throw error
  })
  return storeKey
}

/// Forgets the cached key; for tests that start from a fresh bridge.
export function resetStoreKeyForTests(): void {
  storeKey = null
}
