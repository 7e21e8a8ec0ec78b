/// Sync's push on demand, as the page's editors ask for it after a close.
import { createPort } from './port'

export interface SyncPushService {
  /// Asks for a push now instead of at the next scheduled pass; never fails.
  requestPushFlush(): void
}

// The sync engine provides this at boot; without it (tests, no shell) there is nothing to push.
export const syncPush = createPort<SyncPushService>({ requestPushFlush: () => undefined })
