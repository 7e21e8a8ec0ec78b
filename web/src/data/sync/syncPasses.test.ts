import { existsSync, mkdirSync, readFileSync, rmSync, utimesSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { beforeEach, describe, expect, it } from 'vitest'
import type { FakeSyncServer } from '@fakes/fakeSyncServer'
import { api } from '../api'
import { uploadBytes } from '../attachments/attachmentFiles'
import { attachmentNames, vaultRelOf } from '../attachments/attachmentNames'
import { deleteAttachmentIfUnreferenced } from '../attachments/attachmentRemoval'
import { insertAttachment } from '../attachments/attachmentRows'
import { reconcileVault } from '../reconcile/reconcileVault'
import { PROTECTED_PREFIX } from '../settings/settingsStore'
import type { TestDevice, TestDevices } from '../testing/syncDevices'
import { useSyncTestbed } from '../testing/syncTestbed'
import { syncRound as syncDeviceRound } from '../testing/syncRound'
import { pullApplyOrder, pullOnce } from './pullPass'
import { pushOnce } from './pushPass'
import type { SyncKeys } from './syncKeys'
import { getSyncCursor } from './syncState'
import { getSyncStatus } from './syncStatus'

const KEYS: SyncKeys = {
  accountId: '1'.repeat(64),
  authKey: '2'.repeat(64),
  encKeyRaw: crypto.getRandomValues(new Uint8Array(32)),
  pathKeyRaw: crypto.getRandomValues(new Uint8Array(32)),
}

const bed = useSyncTestbed(KEYS)
const contexts = bed.contexts
let env: TestDevices
let fake: FakeSyncServer
let A: TestDevice
let B: TestDevice
beforeEach(() => {
  ;({ env, fake } = bed)
  ;[A, B] = env.devices
})

async function on<T>(device: TestDevice, work: () => Promise<T>): Promise<T> {
  env.use(device)
  return work()
}

const syncRound = (device: TestDevice) => syncDeviceRound(env, device, contexts.get(device)!)

function cards(device: TestDevice): string[] {
  const rows = device.sql.database().prepare('SELECT title, content FROM project_items ORDER BY title').all() as { title: string; content: string }[]
  return rows.map((row) => `${row.title}:${row.content}`)
}

function itemId(device: TestDevice, title: string): number {
  const row = device.sql.database().prepare('SELECT id FROM project_items WHERE title = ?').get(title) as { id: number | bigint }
  return Number(row.id)
}

function relOfItem(device: TestDevice, title: string): string {
  const row = device.sql.database().prepare(
    "SELECT v.rel_path AS rel FROM vault_index v JOIN project_items i ON i.uid = v.uid WHERE i.title = ? AND v.entity_type = 'item'",
  ).get(title) as { rel: string }
  return row.rel
}

function setMtime(device: TestDevice, rel: string, ms: number): void {
  utimesSync(path.join(device.vault.root, rel), ms / 1000, ms / 1000)
}

describe('sync between two devices', () => {
  it('carries a new folder tree over once and sends nothing back', async () => {
    await on(A, async () => {
      const top = await api.createProject({ name: 'Top' })
      const sub = await api.createProject({ name: 'Sub', parent_id: top.id })
      await api.createProjectItem(sub.id, { kind: 'memo', title: 'Plan', content: '계획' })
    })
    await syncRound(A)
    const putsAfterA = fake.log('put').length
    expect(putsAfterA).toBeGreaterThan(3)

    await syncRound(B)
    expect(cards(B)).toContain('Plan:계획')
    expect(B.sql.database().prepare('SELECT COUNT(*) AS n FROM projects WHERE parent_id IS NOT NULL').get()).toEqual({ n: 1 })

    await syncRound(B)
    await syncRound(A)
    expect(fake.log('put').slice(putsAfterA).map((put) => put.path)).toEqual([])
  })

  it.each([['A'], ['B']])('keeps the later of two offline edits on both devices, the other as a copy, when %s comes back first', async (first) => {
    await on(A, async () => {
      const inbox = await api.createProject({ name: 'Shared' })
      await api.createProjectItem(inbox.id, { kind: 'memo', title: 'Note', content: 'v0' })
    })
    await syncRound(A)
    await syncRound(B)
    const base = Date.now() + 60_000
    await on(A, () => api.updateProjectItem(itemId(A, 'Note'), { content: 'from A' }))
    setMtime(A, relOfItem(A, 'Note'), base)
    await on(B, () => api.updateProjectItem(itemId(B, 'Note'), { content: 'from B' }))
    setMtime(B, relOfItem(B, 'Note'), base + 10_000)

    const order = first === 'A' ? [A, B, A, B] : [B, A, B, A]
    for (const device of order) await syncRound(device)
    const both = ['Note:from B', 'Note (충돌 사본):from A']
    expect([cards(A), cards(B)]).toEqual([both, both])
    // The copy is an ordinary card: one more round sends nothing and copies nothing again.
    const puts = fake.log('put').length
    for (const device of [A, B]) await syncRound(device)
    expect([cards(A), cards(B), fake.log('put').length]).toEqual([both, both, puts])
  })

  it('keeps a deleted card deleted on both devices, its search cards with it', async () => {
    await on(A, async () => {
      const folder = await api.createProject({ name: 'Work' })
      const keep = await api.createProjectItem(folder.id, { kind: 'memo', title: 'Keep' })
      await api.createProjectItem(folder.id, { kind: 'memo', title: 'Drop' })
      await api.saveItemSearchCards(keep.id, [{ keyword: 'one' }, { keyword: 'two' }] as never)
    })
    await syncRound(A)
    await syncRound(B)
    expect(await on(B, async () => (await api.getItemSearchCards(itemId(B, 'Keep'))).count)).toBe(2)

    await on(A, async () => {
      await api.deleteProjectItem(itemId(A, 'Drop'))
      const keep = itemId(A, 'Keep')
      const { cards: saved } = await api.getItemSearchCards(keep)
      await api.deleteItemSearchCard(keep, saved[0].id)
    })
    for (const device of [A, B, A, B]) await syncRound(device)
    for (const device of [A, B]) {
      expect(cards(device).map((card) => card.split(':')[0]), device.name).toEqual(['Keep'])
      expect(await on(device, async () => (await api.getItemSearchCards(itemId(device, 'Keep'))).count), device.name).toBe(1)
    }
  })

  it('sends an attachment once and keeps it deleted once removed', async () => {
    const names = attachmentNames('2026-03', '00aa00aa00aa00aa', 'png')
    await on(A, async () => {
      await uploadBytes(names.display, new Blob([new Uint8Array([137, 80, 78, 71, 1, 2, 3])]))
      await insertAttachment({ id: names.id, itemId: null, originalName: 'a.png', mime: 'image/png', sizeBytes: 7, width: 1, height: 1,
        displayPath: vaultRelOf(names.display), originalPath: null, displaySizeBytes: 7, displayWidth: 1, displayHeight: 1 })
    })
    await syncRound(A)
    await syncRound(B)
    expect(readFileSync(path.join(B.vault.root, vaultRelOf(names.display))).length).toBe(7)
    const imagePuts = () => fake.log('put').filter((put) => put.body.length > 0 && put.headers['x-deleted'] === '0').length
    const putsBefore = imagePuts()
    await syncRound(B)
    await syncRound(A)
    expect(imagePuts()).toBe(putsBefore)

    await on(A, () => deleteAttachmentIfUnreferenced(names.address))
    for (const device of [A, B, A, B]) await syncRound(device)
    for (const device of [A, B]) {
      expect(existsSync(path.join(device.vault.root, vaultRelOf(names.display))), device.name).toBe(false)
      expect(device.sql.database().prepare('SELECT COUNT(*) AS n FROM attachments').get(), device.name).toEqual({ n: 0 })
    }
  })

  it('carries synced settings, secrets clear only inside the envelope and encrypted at rest on arrival', async () => {
    await on(A, () => api.updateAppSettings({ organize_presets: '["짧게"]', brave_search_api_key: 'BSA-secret-123' }))
    await syncRound(A)
    expect(fake.log('put').some((put) => put.body.includes(Buffer.from('BSA-secret-123')))).toBe(false)
    await syncRound(B)
    const settings = await on(B, () => api.getAppSettings())
    expect([settings.organize_presets, settings.brave_search_api_key]).toEqual(['["짧게"]', 'BSA-secret-123'])
    const stored = B.sql.database().prepare('SELECT value FROM app_settings WHERE key = ?').get('brave_search_api_key') as { value: string }
    expect(stored.value.startsWith(PROTECTED_PREFIX)).toBe(true)
  })

  it('skips a file it cannot read and still sends the others', async () => {
    const dir = path.join(A.vault.root, 'notes', 'Mixed.00000000000000ab')
    mkdirSync(dir, { recursive: true })
    writeFileSync(path.join(dir, 'good.00000000000000c1.md'), 'fine')
    writeFileSync(path.join(dir, 'bad.00000000000000c2.md'), Buffer.from([0x66, 0xff, 0xfe]))
    await on(A, () => pushOnce(contexts.get(A)!))
    const sent = await on(B, async () => {
      await pullOnce(contexts.get(B)!)
      return [existsSync(path.join(B.vault.root, 'notes/Mixed.00000000000000ab/good.00000000000000c1.md')),
        existsSync(path.join(B.vault.root, 'notes/Mixed.00000000000000ab/bad.00000000000000c2.md'))]
    })
    expect(sent).toEqual([true, false])
  })

  it.each([
    { failure: 'a version whose envelope does not open', moves: true },
    { failure: 'a write the vault refuses', moves: true },
    { failure: 'a fetch the server answers with 500', moves: false },
  ])('after $failure, moves the cursor past it: $moves, and shows the failure', async ({ failure, moves }) => {
    await on(A, async () => {
      const folder = await api.createProject({ name: 'Retry' })
      await api.createProjectItem(folder.id, { kind: 'memo', title: 'Late', content: 'arrives' })
    })
    await syncRound(A)
    env.use(B)
    const vaultInvoke = B.vault.invoke.bind(B.vault)
    if (failure.startsWith('a version')) fake.forge(KEYS.accountId, 'f'.repeat(64), Buffer.from('not an envelope'), Date.now())
    if (failure.startsWith('a write')) {
      env.bridge.handle('vault_write', (payload, call) => {
        if (String((payload as { rel: string }).rel).includes('Late.')) throw '파일 쓰기 실패: 허용되지 않은 이름입니다'
        return vaultInvoke('vault_write', payload, call.headers)
      })
    }
    let refusals = failure.startsWith('a fetch') ? 1 : 0
    fake.chaos = (kind) => (kind === 'files' && refusals-- > 0 ? 500 : null)
    await pullOnce(contexts.get(B)!)
    expect(getSyncStatus().error).toMatch(/^원격 변경 적용 실패 \([0-9a-f]{8}…\): /)
    expect(await getSyncCursor() === fake.seq).toBe(moves)

    // The next pass asks for what it could not fetch, and nothing more for what can never apply.
    const fetchesBefore = fake.log('files').length
    await pullOnce(contexts.get(B)!)
    expect(fake.log('files').length > fetchesBefore).toBe(!moves)
    expect(await getSyncCursor()).toBe(fake.seq)
    await reconcileVault()
    expect(cards(B).includes('Late:arrives')).toBe(failure !== 'a write the vault refuses')
  })

  it('counts a pull with nothing new as a completed pass, so a fresh start shows its time', async () => {
    env.use(A)
    expect(getSyncStatus().lastSyncMs).toBeNull()
    expect(await pullOnce(contexts.get(A)!)).toEqual([])
    expect(getSyncStatus().lastSyncMs).not.toBeNull()
  })

  it('pushes the paths of a vault event past a new month folder among them', async () => {
    env.use(A)
    const names = attachmentNames('2026-04', '00aa00aa00aa00ac', 'png')
    await uploadBytes(names.display, new Blob([new Uint8Array([137, 80, 78, 71])]))
    const card = 'notes/Pics.00000000000000b1/p.00000000000000b2.md'
    mkdirSync(path.join(A.vault.root, 'notes/Pics.00000000000000b1'), { recursive: true })
    writeFileSync(path.join(A.vault.root, card), 'picture')
    await pushOnce(contexts.get(A)!, ['attachments/2026-04', vaultRelOf(names.display), card])
    expect(getSyncStatus().error).toBeNull()
    await on(B, () => pullOnce(contexts.get(B)!))
    expect([card, vaultRelOf(names.display)].map((rel) => existsSync(path.join(B.vault.root, rel)))).toEqual([true, true])
  })

  it("sends a deleted card's tombstone before the deletion, though only the card file's event came", async () => {
    await on(A, async () => {
      const folder = await api.createProject({ name: 'Gone' })
      await api.createProjectItem(folder.id, { kind: 'memo', title: 'Soon' })
    })
    await syncRound(A)
    const rel = relOfItem(A, 'Soon')
    await on(A, () => api.deleteProjectItem(itemId(A, 'Soon')))
    const putsBefore = fake.log('put').length
    await on(A, () => pushOnce(contexts.get(A)!, [rel]))
    expect(fake.log('put').slice(putsBefore).map((put) => put.headers['x-deleted'])).toEqual(['0', '1'])
    await syncRound(B)
    expect(cards(B)).toEqual([])
  })

  it('files a card made after a pulled folder rename under the new name', async () => {
    await on(A, async () => {
      const folder = await api.createProject({ name: 'Work' })
      await api.createProjectItem(folder.id, { kind: 'memo', title: 'Before' })
    })
    await syncRound(A)
    await syncRound(B)
    await on(A, async () => {
      const [folder] = (await api.getProjects()).projects
      await api.updateProject(folder.id, { name: 'Renamed' })
    })
    await syncRound(A)
    // The same page of B makes a card before the pull and one after it.
    env.use(B)
    const [folder] = (await api.getProjects()).projects
    await api.createProjectItem(folder.id, { kind: 'memo', title: 'Early' })
    await pullOnce(contexts.get(B)!)
    await reconcileVault()
    await api.createProjectItem(folder.id, { kind: 'memo', title: 'After' })
    expect(relOfItem(B, 'After')).toMatch(new RegExp(`^notes/Renamed\\.${folder.uid}/After\\.[0-9a-f]{16}\\.md$`))
  })
})

describe('times sent to the server', () => {
  const SKEW_MS = 600_000
  const TEXT = 'notes/T.00000000000000a1/n.00000000000000a2.md'
  const IMAGE = 'attachments/2026-03/00aa00aa00aa00ab.png'

  // Text files and a full scan's attachments go by the file's own time, as every peer compares them;
  // only what has no file time of its own (a deletion, an attachment seen by its event) by the server's.
  it.each([
    { change: 'a text file found by the full scan', rel: TEXT, targeted: false, deleted: false, clock: 'file' },
    { change: 'a text file named by its vault event', rel: TEXT, targeted: true, deleted: false, clock: 'file' },
    { change: 'an attachment found by the full scan', rel: IMAGE, targeted: false, deleted: false, clock: 'file' },
    { change: 'an attachment named by its vault event', rel: IMAGE, targeted: true, deleted: false, clock: 'server' },
    { change: 'a deletion', rel: TEXT, targeted: true, deleted: true, clock: 'server' },
  ])('sends $change with the $clock time while the server clock is 10 minutes ahead', async ({ rel, targeted, deleted, clock }) => {
    env.use(A)
    const ctx = contexts.get(A)!
    fake.skewMs = SKEW_MS
    await pullOnce(ctx)
    const file = path.join(A.vault.root, rel)
    mkdirSync(path.dirname(file), { recursive: true })
    writeFileSync(file, rel === TEXT ? 'text' : Buffer.from([137, 80, 78, 71]))
    // Whole seconds, which every file system keeps exactly.
    const fileMs = Math.floor(Date.now() / 1000) * 1000 - 3_600_000
    setMtime(A, rel, fileMs)
    if (deleted) {
      await pushOnce(ctx)
      rmSync(file)
    }
    await pushOnce(ctx, targeted ? [rel] : undefined)
    const put = fake.log('put').at(-1)!
    expect(put.headers['x-deleted']).toBe(deleted ? '1' : '0')
    const sent = Number(put.headers['x-updated-ms'])
    if (clock === 'file') expect(sent).toBe(fileMs)
    else expect(Math.abs(sent - (Date.now() + SKEW_MS))).toBeLessThan(5000)
  })
})

describe('pull apply order', () => {
  it.each([
    ['notes/A.0000000000000001/_folder.md', false, 0.03],
    ['notes/A.0000000000000001/B.0000000000000002/_folder.md', false, 0.04],
    ['notes/A.0000000000000001/메모.0000000000000003.md', false, 1],
    ['.lumoranote/cards/0000000000000003.json', false, 2],
    ['attachments/2026-03/00aa00aa00aa00aa.json', false, 3],
    ['attachments/2026-03/00aa00aa00aa00aa.png', false, 4],
    ['.lumoranote/tombstones/0000000000000003.json', false, 5],
    ['$settings/app.json', false, 6],
    ['notes/A.0000000000000001/_folder.md', true, 5],
    [undefined, false, 1.5],
  ])('puts %s (deleted: %s) at %s', (rel, deleted, order) => {
    expect(pullApplyOrder({ fileId: 'f', seq: 1, updatedMs: 1, deleted: deleted ? 1 : 0 }, rel)).toBeCloseTo(order)
  })
})
