import { afterEach, describe, expect, it, vi } from 'vitest'
import type { StartupStatus } from '../ui/kit/startupStatus'
import { runStartupChain, type StartupSteps } from './startupChain'

type StepName = keyof StartupSteps

/// Steps that record their calls in `log` and the statuses reported between them; `failing` rejects.
function recordingSteps(options: { resetPending?: boolean; damagedFile?: string; failing?: StepName } = {}) {
  const log: string[] = []
  const step =
    <T>(name: StepName, value: T) =>
    async () => {
      // A tick between call and answer, so that an unawaited step would let the next one start first.
      log.push(name)
      await new Promise((resolve) => setTimeout(resolve, 1))
      log.push(`${name} done`)
      if (name === options.failing) throw `${name} broke`
      return value
    }
  const steps: StartupSteps = {
    vaultResetPending: step('vaultResetPending', options.resetPending ?? false),
    databaseRebuildNotice: step('databaseRebuildNotice', options.damagedFile ? { damaged_file: options.damagedFile } : null),
    resetDerivedTables: step('resetDerivedTables', undefined),
    vaultClearResetFlag: step('vaultClearResetFlag', undefined),
    ensureVaultExported: step('ensureVaultExported', true),
    reconcileVault: step('reconcileVault', undefined),
    resumePendingFolderSummaries: step('resumePendingFolderSummaries', undefined),
    startVaultWatch: step('startVaultWatch', undefined),
    startSync: step('startSync', undefined),
    startQorUserSyncReporting: () => {
      log.push('startQorUserSyncReporting')
      if (options.failing === 'startQorUserSyncReporting') throw 'report broke'
      return () => undefined
    },
  }
  const report = (status: StartupStatus) =>
    log.push(`status ${status.phase}${'error' in status ? `: ${status.error}` : ''}${status.damagedDatabase ? ` (rebuilt, kept ${status.damagedDatabase})` : ''}`)
  return { steps, report, log }
}

const calls = (log: string[]) => log.filter((entry) => !entry.endsWith(' done') && !entry.startsWith('status'))

afterEach(() => vi.restoreAllMocks())

describe('runStartupChain', () => {
  it('awaits every step before the next and releases the hold right after the reconciliation', async () => {
    const { steps, report, log } = recordingSteps()
    await runStartupChain(steps, report)
    expect(log).toEqual([
      'vaultResetPending', 'vaultResetPending done',
      'ensureVaultExported', 'ensureVaultExported done',
      'reconcileVault', 'reconcileVault done',
      'status released',
      'resumePendingFolderSummaries', 'resumePendingFolderSummaries done',
      'startVaultWatch', 'startVaultWatch done',
      'startSync', 'startSync done',
      'startQorUserSyncReporting',
      'status done',
    ])
  })

  it('lifts the hold once when the reconciliation says the import is done, before its write-back ends', async () => {
    const { steps, report, log } = recordingSteps()
    steps.reconcileVault = async (release) => {
      log.push('reconcileVault')
      release()
      await new Promise((resolve) => setTimeout(resolve, 1))
      log.push('reconcileVault done')
    }
    await runStartupChain(steps, report)
    expect(log.slice(log.indexOf('reconcileVault'), log.indexOf('reconcileVault done') + 1)).toEqual([
      'reconcileVault', 'status released', 'reconcileVault done',
    ])
    expect(log.filter((entry) => entry === 'status released')).toHaveLength(1)
  })

  it('a pending reset empties the tables before the flag is cleared, then goes on', async () => {
    const { steps, report, log } = recordingSteps({ resetPending: true })
    await runStartupChain(steps, report)
    expect(calls(log).slice(0, 6)).toEqual([
      'vaultResetPending', 'databaseRebuildNotice', 'resetDerivedTables', 'vaultClearResetFlag', 'ensureVaultExported', 'reconcileVault',
    ])
  })

  it('a rebuild after a damaged database is told before the reset runs and with every later status, the flag cleared last', async () => {
    const kept = '/home/u/.config/com.lumora.orvanenote/lumora-note.db.damaged-1765000000000'
    const { steps, report, log } = recordingSteps({ resetPending: true, damagedFile: kept })
    await runStartupChain(steps, report)
    const statuses = log.filter((entry) => entry.startsWith('status'))
    expect(statuses).toEqual([`status holding (rebuilt, kept ${kept})`, `status released (rebuilt, kept ${kept})`, `status done (rebuilt, kept ${kept})`])
    expect(log.indexOf(statuses[0])).toBeLessThan(log.indexOf('resetDerivedTables'))
    expect(log.indexOf('databaseRebuildNotice done')).toBeLessThan(log.indexOf('vaultClearResetFlag'))
  })

  it('a rebuild notice stays on a chain that fails after it', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined)
    const { steps, report, log } = recordingSteps({ resetPending: true, damagedFile: '/kept.db', failing: 'reconcileVault' })
    await runStartupChain(steps, report)
    expect(log.at(-1)).toBe('status failed: reconcileVault broke (rebuilt, kept /kept.db)')
  })

  it.each<[StepName, string[]]>([
    ['vaultResetPending', ['vaultResetPending']],
    ['databaseRebuildNotice', ['vaultResetPending', 'databaseRebuildNotice']],
    // The flag stays set, so the reset repeats at the next start.
    ['resetDerivedTables', ['vaultResetPending', 'databaseRebuildNotice', 'resetDerivedTables']],
    ['reconcileVault', ['vaultResetPending', 'databaseRebuildNotice', 'resetDerivedTables', 'vaultClearResetFlag', 'ensureVaultExported',
      'reconcileVault']],
    ['startVaultWatch', ['vaultResetPending', 'databaseRebuildNotice', 'resetDerivedTables', 'vaultClearResetFlag', 'ensureVaultExported',
      'reconcileVault', 'resumePendingFolderSummaries', 'startVaultWatch']],
  ])('a failing %s ends the chain there, logged once', async (failing, called) => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined)
    const { steps, report, log } = recordingSteps({ resetPending: true, failing })
    await expect(runStartupChain(steps, report)).resolves.toBeUndefined()
    expect(calls(log)).toEqual(called)
    expect(log.at(-1)).toBe(`status failed: ${failing} broke`)
    // The hold lifts only once the reconciliation has passed, or with the failure.
    expect(log.includes('status released')).toBe(called.includes('resumePendingFolderSummaries'))
    expect(logged.mock.calls).toEqual([['[vault] 동기화 초기화 실패:', `${failing} broke`]])
  })
})
