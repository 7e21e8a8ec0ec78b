import { readdirSync, readFileSync } from 'node:fs'
import path from 'node:path'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { FakeSyncServer, SyncChaos } from '@fakes/fakeSyncServer'
import { printFigure, reliabilityRuns, seededRandom, type SeededRandom } from '../../host/testing/reliabilityRuns'
import { api } from '../api'
import type { TestDevice, TestDevices } from '../testing/syncDevices'
import { syncRound } from '../testing/syncRound'
import { useSyncTestbed } from '../testing/syncTestbed'
import { setSyncRequestTimeoutForTests } from './syncClient'
import type { SyncKeys } from './syncKeys'

const KEYS: SyncKeys = {
  accountId: '5'.repeat(64),
  authKey: '6'.repeat(64),
  encKeyRaw: crypto.getRandomValues(new Uint8Array(32)),
  pathKeyRaw: crypto.getRandomValues(new Uint8Array(32)),
}
const CHAOS: SyncChaos[] = ['drop', 'stall', 500, 429, 409, 'reorder', 'repeat']
const SETTLE_LIMIT = 8

const bed = useSyncTestbed(KEYS)
const contexts = bed.contexts
let fake: FakeSyncServer
let env: TestDevices

beforeEach(() => {
  ;({ fake, env } = bed)
  // Long enough for any answer of the local fake on a loaded machine, short enough for a stall.
  setSyncRequestTimeoutForTests(2000)
})
afterEach(() => {
  setSyncRequestTimeoutForTests(null)
  vi.restoreAllMocks()
})

/// What the user last did to each card, by uid: its title and content, or deleted.
type Model = Map<string, { title: string; content: string } | 'deleted'>

function cardsOf(device: TestDevice): Map<string, { title: string; content: string }> {
  const rows = device.sql.database().prepare('SELECT uid, title, content FROM project_items').all() as { uid: string; title: string; content: string }[]
  return new Map(rows.map((row) => [row.uid, { title: row.title, content: row.content }]))
}

function notesOf(device: TestDevice): Record<string, string> {
  const root = path.join(device.vault.root, 'notes')
  const files: Record<string, string> = {}
  for (const rel of readdirSync(root, { recursive: true, encoding: 'utf8' }).sort()) {
    const file = path.join(root, rel)
    if (rel.endsWith('.md')) files[rel] = readFileSync(file, 'utf8')
  }
  return files
}

/// One device's edits to the cards it owns in this run: new contents, new titles, deletions, new cards.
async function edit(device: TestDevice, owned: string[], folderId: number, model: Model, random: SeededRandom, run: number): Promise<void> {
  env.use(device)
  const ids = new Map([...cardsOf(device).keys()].map((uid) => [uid, device.sql.database().prepare('SELECT id FROM project_items WHERE uid = ?').get(uid) as { id: number }]))
  for (const uid of owned) {
    const card = model.get(uid)
    if (card === 'deleted' || card === undefined) continue
    const id = Number(ids.get(uid)!.id)
    const choice = random.int(4)
    if (choice === 0) {
      await api.deleteProjectItem(id)
      model.set(uid, 'deleted')
    } else if (choice === 1) {
      const title = `${card.title.split('·')[0]}·${run}`
      await api.updateProjectItem(id, { title })
      model.set(uid, { ...card, title })
    } else {
      const content = `${device.name} ${run} ${random.int(1000)}`
      await api.updateProjectItem(id, { content })
      model.set(uid, { ...card, content })
    }
  }
  if (random.int(3) === 0) {
    const created = await api.createProjectItem(folderId, { kind: 'memo', title: `새 카드 ${device.name}${run}`, content: `${device.name} 새 ${run}` })
    const { uid } = device.sql.database().prepare('SELECT uid FROM project_items WHERE id = ?').get(created.id) as { uid: string }
    model.set(uid, { title: `새 카드 ${device.name}${run}`, content: `${device.name} 새 ${run}` })
  }
}

/// A round under the server's faults in which the device's page may also be killed; a killed page
/// comes back with nothing of what it held in memory, as after SIGKILL and a restart.
async function roundUnderFaults(device: TestDevice, random: SeededRandom): Promise<void> {
  const killed = random.int(3) === 0
  try {
    await syncRound(env, device, contexts.get(device)!, killed ? 1 + random.int(80) : undefined)
  } catch {
    // A failed pass is retried by the next one, as the engine's timers do.
  }
  if (killed) bed.restart(device)
}

// A run takes about a second and a quarter on a quiet machine; the limit grows with the count, so a long run
// ends by its own count, with room for a loaded machine.
const BUDGET = reliabilityRuns(3, 1)

describe('sync under faults', () => {
  it('converges on both devices without losing an edit or bringing back a deletion', { timeout: 60_000 + BUDGET.runs * 5_000 }, async () => {
    const { seed, runs, describe: run } = BUDGET
    const random = seededRandom(seed)
    const [A, B] = env.devices
    vi.spyOn(console, 'error').mockImplementation(() => undefined)
    vi.spyOn(console, 'warn').mockImplementation(() => undefined)
    vi.spyOn(console, 'info').mockImplementation(() => undefined)
    vi.spyOn(console, 'log').mockImplementation(() => undefined)

    env.use(A)
    const folder = await api.createProject({ name: 'Faults' })
    for (let i = 0; i < 6; i++) await api.createProjectItem(folder.id, { kind: 'memo', title: `카드 ${i}`, content: '처음' })
    const model: Model = new Map([...cardsOf(A)].map(([uid, card]) => [uid, card]))
    await syncRound(env, A, contexts.get(A)!)
    await syncRound(env, B, contexts.get(B)!)
    env.use(B)
    const [{ id: folderOnB }] = B.sql.database().prepare('SELECT id FROM projects WHERE name = ?').all('Faults') as { id: number }[]

    let lost = 0
    let resurrected = 0
    let slowest = 0
    for (let r = 0; r < runs; r++) {
      const live = [...model].filter(([, card]) => card !== 'deleted').map(([uid]) => uid)
      const ownedByA = live.filter(() => random.int(2) === 0)
      await edit(A, ownedByA, folder.id, model, random, r)
      await edit(B, live.filter((uid) => !ownedByA.includes(uid)), Number(folderOnB), model, random, r)

      fake.chaos = () => (random.next() < 0.3 ? random.pick(CHAOS) : null)
      for (let i = 0; i < 6; i++) await roundUnderFaults(random.pick([A, B]), random)
      fake.chaos = null

      let rounds = 0
      for (; rounds < SETTLE_LIMIT; rounds++) {
        const before = JSON.stringify([notesOf(A), notesOf(B)])
        await syncRound(env, A, contexts.get(A)!)
        await syncRound(env, B, contexts.get(B)!)
        if (JSON.stringify([notesOf(A), notesOf(B)]) === before && JSON.stringify(notesOf(A)) === JSON.stringify(notesOf(B))) break
      }
      slowest = Math.max(slowest, rounds + 1)
      expect(notesOf(B), `the vaults after run ${r} (${run()})`).toEqual(notesOf(A))
      for (const device of [A, B]) {
        const cards = cardsOf(device)
        for (const [uid, card] of model) {
          if (card === 'deleted') resurrected += cards.has(uid) ? 1 : 0
          else lost += JSON.stringify(cards.get(uid)) === JSON.stringify(card) ? 0 : 1
        }
        expect(new Map([...cards].filter(([uid]) => model.has(uid))), `${device.name} after run ${r} (${run()})`)
          .toEqual(new Map([...model].filter(([, card]) => card !== 'deleted')))
      }
    }
    vi.restoreAllMocks()
    printFigure('sync_faults_lost_edits', lost, 'edits')
    printFigure('sync_faults_resurrected_deletions', resurrected, 'cards')
    printFigure('sync_faults_rounds_to_convergence', slowest, 'rounds')
    expect([lost, resurrected], run()).toEqual([0, 0])
  })
})
