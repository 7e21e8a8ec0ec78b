/// Everything a page test needs in one call: a fake bridge answering the vault commands over a
/// temporary folder, the SQL plugin over the real migrations, and the credential store's key.
import { afterEach, beforeEach } from 'vitest'
import { resetStoreKeyForTests } from '../../host/credentialStore'
import { installFakeBridge, type FakeBridge } from '../../host/testing/fakeBridge'
import { createFakeSql, type FakeSql } from '../../host/testing/fakeSql'
import { createFakeVault, type FakeVault } from '../../host/testing/fakeVault'
import { resetDbForTests } from '../db'
import { resetVaultBridgeForTests } from '../vaultBridge'

export interface TestKit {
  bridge: FakeBridge
  vault: FakeVault
  sql: FakeSql
  /// The base64 store key the fake credential store hands out.
  storeKey: string
  dispose(): void
}

const VAULT_COMMANDS = ['vault_root', 'vault_read', 'vault_scan', 'vault_write', 'vault_rename', 'vault_delete',
  'vault_delete_dir', 'vault_read_entries', 'vault_read_bytes', 'vault_prune_empty_dirs', 'vault_reset_pending',
  'vault_clear_reset_flag', 'vault_migrate_attachments', 'save_attachment']
const SQL_COMMANDS = ['plugin:sql|load', 'plugin:sql|execute', 'plugin:sql|select', 'plugin:sql|close']

/// Installs a fresh kit; call `dispose` in afterEach.
export function installTestKit(): TestKit {
  resetDbForTests()
  resetVaultBridgeForTests()
  resetStoreKeyForTests()
  const bridge = installFakeBridge()
  const sql = createFakeSql()
  const vault = createFakeVault(() => sql.database())
  const storeKey = Buffer.from(crypto.getRandomValues(new Uint8Array(32))).toString('base64')
  for (const cmd of VAULT_COMMANDS) bridge.handle(cmd, (payload, call) => vault.invoke(cmd, payload, call.headers))
  for (const cmd of SQL_COMMANDS) bridge.handle(cmd, (payload) => sql.invoke(cmd, payload as Record<string, unknown>))
  bridge.handle('plugin:credential-store|get_store_key', () => storeKey)
  return {
    bridge,
    vault,
    sql,
    storeKey,
    dispose() {
      bridge.uninstall()
      sql.dispose()
      vault.dispose()
      resetDbForTests()
      resetVaultBridgeForTests()
      resetStoreKeyForTests()
    },
  }
}

/// A fresh kit for each test of the file (or describe block) it is called in: installed before each
/// test and disposed of after the test's own afterEach hooks have run. Use it only while a test runs.
export function useTestKit(): TestKit {
  let current: TestKit | null = null
  beforeEach(() => {
    current = installTestKit()
  })
  afterEach(() => {
    current?.dispose()
    current = null
  })
  const now = (): TestKit => {
    if (current === null) throw new RangeError('The test kit exists only while a test runs')
    return current
  }
  return {
    get bridge() { return now().bridge },
    get vault() { return now().vault },
    get sql() { return now().sql },
    get storeKey() { return now().storeKey },
    dispose: () => now().dispose(),
  }
}
