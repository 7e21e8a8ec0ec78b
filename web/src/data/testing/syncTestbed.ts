/// Two devices and the fake sync server, made fresh for each test of the file that calls it: each
/// device with its vault, database and pass context, as a fresh start of its engine makes them.
import { afterEach, beforeEach } from 'vitest'
import { startFakeSyncServer, type FakeSyncServer } from '@fakes/fakeSyncServer'
import { resetServerTimeOffsetForTests } from '../sync/syncClient'
import { newPassContext, type SyncPassContext } from '../sync/syncContext'
import type { SyncKeys } from '../sync/syncKeys'
import { resetSyncStatusForTests } from '../sync/syncStatus'
import { installTestDevices, type TestDevice, type TestDevices } from './syncDevices'

export interface SyncTestbed {
  readonly fake: FakeSyncServer
  readonly env: TestDevices
  /// Each device's pass context; the same map for the whole file, refilled for each test.
  readonly contexts: Map<TestDevice, SyncPassContext>
  /// Gives the device a new pass context, as a restart of its page does.
  restart(device: TestDevice): void
}

export function useSyncTestbed(keys: SyncKeys, names = ['A', 'B']): SyncTestbed {
  let fake: FakeSyncServer | null = null
  let env: TestDevices | null = null
  const contexts = new Map<TestDevice, SyncPassContext>()
  const restart = (device: TestDevice) => contexts.set(device, newPassContext({ baseUrl: fake!.address, keys }))
  beforeEach(async () => {
    resetServerTimeOffsetForTests()
    resetSyncStatusForTests()
    fake = await startFakeSyncServer()
    env = installTestDevices(names)
    contexts.clear()
    for (const device of env.devices) restart(device)
  })
  afterEach(async () => {
    env?.dispose()
    await fake?.close()
  })
  return {
    get fake() {
      return fake!
    },
    get env() {
      return env!
    },
    contexts,
    restart,
  }
}
