/// Several devices in one test: each its own vault folder, database and store key, one bridge and
/// one HTTP plugin shared by all. `use` points the bridge at a device; page code then meets only that
/// device until the next `use`. Run one device's calls to the end before switching.
import { resetStoreKeyForTests } from '../../host/credentialStore'
import { installFakeBridge, type FakeBridge } from '../../host/testing/fakeBridge'
import { installFakeHttp } from '../../host/testing/fakeHttp'
import { createFakeSql, type FakeSql } from '../../host/testing/fakeSql'
import { createFakeVault, type FakeVault } from '../../host/testing/fakeVault'
import { resetDbForTests } from '../db'
import { resetVaultBridgeForTests } from '../vaultBridge'

export interface TestDevice {
  name: string
  vault: FakeVault
  sql: FakeSql
}

export interface TestDevices {
  bridge: FakeBridge
  devices: TestDevice[]
  /// Makes the device the one page code talks to.
  use(device: TestDevice): void
  /// The current device's page dies at its n-th vault or database command from now, as under
  /// SIGKILL: that command and every later one fail, until the next `use` starts the page again.
  killAfter(commands: number): void
  dispose(): void
}

const SQL_COMMANDS = ['plugin:sql|load', 'plugin:sql|execute', 'plugin:sql|select', 'plugin:sql|close']
const VAULT_COMMANDS = ['vault_root', 'vault_read', 'vault_scan', 'vault_write', 'vault_rename', 'vault_delete',
  'vault_delete_dir', 'vault_read_entries', 'vault_read_bytes', 'vault_prune_empty_dirs', 'vault_reset_pending',
  'vault_clear_reset_flag', 'vault_migrate_attachments', 'save_attachment']

function resetPageModules(): void {
  resetDbForTests()
  resetVaultBridgeForTests()
  resetStoreKeyForTests()
}

export function installTestDevices(names: string[]): TestDevices {
  resetPageModules()
  const bridge = installFakeBridge()
  installFakeHttp(bridge)
  const devices = names.map((name) => {
    const sql = createFakeSql()
    return { name, vault: createFakeVault(() => sql.database()), sql }
  })
  const storeKeys = new Map(devices.map((device) => [device, Buffer.from(crypto.getRandomValues(new Uint8Array(32))).toString('base64')]))
  let commandsLeft = Infinity
  const alive = () => {
    if (--commandsLeft < 0) throw 'the page was killed'
  }
  return {
    bridge,
    devices,
    use(device) {
      resetPageModules()
      commandsLeft = Infinity
      for (const cmd of VAULT_COMMANDS) bridge.handle(cmd, (payload, call) => (alive(), device.vault.invoke(cmd, payload, call.headers)))
      for (const cmd of SQL_COMMANDS) bridge.handle(cmd, (payload) => (alive(), device.sql.invoke(cmd, payload as Record<string, unknown>)))
      bridge.handle('plugin:credential-store|get_store_key', () => storeKeys.get(device))
    },
    killAfter(commands) {
      commandsLeft = commands
    },
    dispose() {
      bridge.uninstall()
      for (const device of devices) {
        device.sql.dispose()
        device.vault.dispose()
      }
      resetPageModules()
    },
  }
}
