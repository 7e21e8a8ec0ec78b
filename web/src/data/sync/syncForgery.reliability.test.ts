import { readFileSync, utimesSync } from 'node:fs'
import path from 'node:path'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { FakeSyncServer } from '@fakes/fakeSyncServer'
import { printFigure, reliabilityRuns, seededRandom, type SeededRandom } from '../../host/testing/reliabilityRuns'
import { api } from '../api'
import type { TestDevice, TestDevices } from '../testing/syncDevices'
import { syncRound } from '../testing/syncRound'
import { useSyncTestbed } from '../testing/syncTestbed'
import { pullOnce } from './pullPass'
import { encryptEnvelope } from './syncEnvelope'
import type { SyncKeys } from './syncKeys'
import { getSyncStateAll } from './syncState'

const KEYS: SyncKeys = {
  accountId: '3'.repeat(64),
  authKey: '4'.repeat(64),
  encKeyRaw: crypto.getRandomValues(new Uint8Array(32)),
  pathKeyRaw: crypto.getRandomValues(new Uint8Array(32)),
}
const APPLY_FAILED = '[sync] 원격 변경 적용 실패'

const bed = useSyncTestbed(KEYS)
let fake: FakeSyncServer
let env: TestDevices
let A: TestDevice
let B: TestDevice
const round = (device: TestDevice) => syncRound(env, device, bed.contexts.get(device)!)

beforeEach(() => {
  ;({ fake, env } = bed)
  ;[A, B] = env.devices
})
afterEach(() => vi.restoreAllMocks())

interface Target {
  rel: string
  fileId: string
  /// Another synced file: its path, id and stored envelope.
  other: { rel: string; fileId: string; blob: Buffer }
  /// The first version's envelope and time, for a replay.
  first: { blob: Buffer; updatedMs: number }
  stored: () => { blob: Buffer; updatedMs: number }
}

type Forgery = (target: Target, random: SeededRandom) => Promise<{ blob: Buffer; servedUpdatedMs?: number }>

const FORGERIES: [string, Forgery][] = [
  ['a flipped byte', async (target, random) => {
    const blob = Buffer.from(target.stored().blob)
    blob[random.int(blob.length)] ^= 1 << random.int(8)
    return { blob }
  }],
  ['a truncated body', async (target, random) => ({ blob: target.stored().blob.subarray(0, random.int(target.stored().blob.length)) })],
  ['another file id as additional data', async (target) => ({
    blob: Buffer.from(await encryptEnvelope(KEYS, target.other.fileId, target.rel, new TextEncoder().encode('forged'))),
  })],
  ['another file\'s blob', async (target) => ({ blob: target.other.blob })],
  ['a path that is not its file id\'s', async (target) => ({
    blob: Buffer.from(await encryptEnvelope(KEYS, target.fileId, target.other.rel, new TextEncoder().encode('forged'))),
  })],
  ['a replayed older envelope', async (target) => ({ blob: target.first.blob, servedUpdatedMs: target.first.updatedMs })],
]

function fileOf(device: TestDevice, rel: string): string {
  return readFileSync(path.join(device.vault.root, rel), 'utf8')
}

function stored(fileId: string): { blob: Buffer; updatedMs: number } {
  const file = fake.accounts.get(KEYS.accountId)!.files.get(fileId)!
  return { blob: file.blob, updatedMs: file.updatedMs }
}

describe('forged and damaged sync data', () => {
  it('refuses and reports every forged version, leaving the local files as they were', async () => {
    const { seed, runs, describe: run } = reliabilityRuns(FORGERIES.length, FORGERIES.length)
    const random = seededRandom(seed)
    env.use(A)
    const folder = await api.createProject({ name: 'Forged' })
    const note = await api.createProjectItem(folder.id, { kind: 'memo', title: 'Note', content: 'v1' })
    await round(A)
    const states = await getSyncStateAll()
    const rel = [...states.keys()].find((key) => key.includes('Note.'))!
    const otherRel = [...states.keys()].find((key) => key.endsWith('/_folder.md'))!
    const fileId = states.get(rel)!.file_id
    const first = stored(fileId)
    env.use(A)
    await api.updateProjectItem(note.id, { content: 'v2' })
    await round(A)
    await round(B)
    const target: Target = {
      rel,
      fileId,
      other: { rel: otherRel, fileId: states.get(otherRel)!.file_id, blob: stored(states.get(otherRel)!.file_id).blob },
      first,
      stored: () => stored(fileId),
    }
    const before = [fileOf(B, rel), fileOf(B, otherRel)]
    expect(before[0]).toContain('v2')

    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined)
    let applied = 0
    for (let i = 0; i < runs; i++) {
      const [kind, forge] = FORGERIES[i % FORGERIES.length]
      const forged = await forge(target, random)
      fake.forge(KEYS.accountId, fileId, forged.blob, stored(fileId).updatedMs + 1, forged.servedUpdatedMs)
      const reported = errors.mock.calls.length
      env.use(B)
      await pullOnce(bed.contexts.get(B)!)
      if (fileOf(B, rel) !== before[0] || fileOf(B, otherRel) !== before[1]) applied++
      expect(String(errors.mock.calls[reported]?.[0]), `${kind} (${run()}) is reported`).toContain(APPLY_FAILED)
    }
    printFigure('sync_forged_files_applied', applied, 'files')
    expect(applied, run()).toBe(0)

    // A genuine version after the forgeries still arrives.
    env.use(A)
    await api.updateProjectItem(note.id, { content: 'v3' })
    const later = (Date.now() + 60_000) / 1000
    utimesSync(path.join(A.vault.root, rel), later, later)
    await round(A)
    await round(B)
    expect(fileOf(B, rel)).toContain('v3')
  })

  it('skips change records that are not records and applies the rest', async () => {
    env.use(A)
    const folder = await api.createProject({ name: 'Feed' })
    await api.createProjectItem(folder.id, { kind: 'memo', title: 'Real', content: 'arrives' })
    await round(A)
    const real = [...fake.accounts.get(KEYS.accountId)!.files.entries()].map(([fileId, file]) => ({
      fileId, seq: file.seq, updatedMs: file.updatedMs, deleted: 0,
    }))
    const junk = [null, 'x', 7, { fileId: '../../../health', seq: 1, updatedMs: 1, deleted: 0 }, { fileId: 'a'.repeat(64), seq: 'two', updatedMs: 1 },
      { fileId: 'b'.repeat(64), seq: 3, updatedMs: 'late' }]
    fake.server.on('GET', /\/changes\/0$/, { status: 200, headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ seq: fake.seq, changes: [...junk, ...real] }) })
    vi.spyOn(console, 'warn').mockImplementation(() => undefined)

    await round(B)
    expect(fake.server.requests.filter((request) => request.method === 'GET' && request.path.includes('/files/')).map((request) => request.path.split('/files/')[1]).sort())
      .toEqual(real.map((change) => change.fileId).sort())
    expect(B.sql.database().prepare('SELECT content FROM project_items').all()).toEqual([{ content: 'arrives' }])
  })
})
