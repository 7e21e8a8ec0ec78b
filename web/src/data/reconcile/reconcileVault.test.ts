import fs from 'node:fs'
import path from 'node:path'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { api } from '../api'
import { useTestKit } from '../testing/testKit'
import { indexLines, vaultFileList } from '../testing/vaultListing'
import { parseItemFile, serializeAttachmentSidecar, serializeFolderFile, serializeItemFile, serializeTombstone } from '../vaultFiles'
import { vaultDeleteReceived } from '../vaultBridge'
import { cardsRel, tombstoneRel } from '../vaultNames'
import { dbTimeToMs, msToDbTime, msToRfc3339 } from '../vaultTime'
import { EPOCH_DB_TIME } from './fileClass'
import { ensureVaultExported } from './firstExport'
import { resetPendingLinksForTests } from './pendingLinks'
import { processRels } from './processRels'
import { reconcileVault } from './reconcileVault'
import { resetDerivedTables } from './resetDerived'

const kit = useTestKit()
beforeEach(() => {
  resetPendingLinksForTests()
})
afterEach(() => {
  vi.restoreAllMocks()
})

const FOLDER_UID = 'aaaaaaaaaaaaaaa1'
const CARD_UID = 'bbbbbbbbbbbbbbb1'
const OTHER_UID = 'bbbbbbbbbbbbbbb2'
const SUB_UID = 'aaaaaaaaaaaaaaa2'
const UPDATED = '2026-03-01T10:00:00.000+09:00'

function put(rel: string, content: string | Buffer): void {
  const file = path.join(kit.vault.root, ...rel.split('/'))
  fs.mkdirSync(path.dirname(file), { recursive: true })
  fs.writeFileSync(file, content)
}
const remove = (rel: string) => fs.rmSync(path.join(kit.vault.root, ...rel.split('/')))
const row = (sql: string, ...values: unknown[]) => kit.sql.database().prepare(sql).get(...values) as Record<string, unknown> | undefined
const rows = (sql: string, ...values: unknown[]) => kit.sql.database().prepare(sql).all(...values) as Record<string, unknown>[]
const dataChanged = () =>
  kit.bridge.calls.filter((call) => call.cmd === 'plugin:event|emit' && (call.payload as { event: string }).event === 'data-changed')

const folderDir = `notes/Work.${FOLDER_UID}`
const cardRel = (uid = CARD_UID, title = 'note') => `${folderDir}/${title}.${uid}.md`

function folderText(updated = UPDATED): string {
  return serializeFolderFile({ id: FOLDER_UID, title: 'Work', status: 'active', created: updated, updated })
}
function cardText(options: { uid?: string; title?: string; updated?: string; deps?: string[] } = {}): string {
  const updated = options.updated ?? UPDATED
  return serializeItemFile({ id: options.uid ?? CARD_UID, kind: 'memo', title: options.title ?? 'note', completed: false,
    hidden: false, favorite: false, created: updated, updated, deps: options.deps }, 'body')
}

/// A folder with one card, imported from files into the database.
async function importedCard(): Promise<number> {
  put(`${folderDir}/_folder.md`, folderText())
  put(cardRel(), cardText())
  await reconcileVault()
  return Number(row('SELECT id FROM project_items WHERE uid = ?', CARD_UID)?.id)
}
const shiftedUpdate = (deltaMs: number) => {
  const stored = String(row('SELECT updated_at FROM project_items WHERE uid = ?', CARD_UID)?.updated_at)
  return msToRfc3339((dbTimeToMs(stored) ?? 0) + deltaMs)
}

describe('reconcileVault', () => {
  it.each([
    { name: 'a newer file is imported', delta: 1000, title: 'outside' },
    { name: 'a tie goes to the file', delta: 0, title: 'outside' },
    { name: 'an older file is written back from the row', delta: -1000, title: 'note' },
  ])('$name', async ({ delta, title }) => {
    await importedCard()
    put(cardRel(), cardText({ title: 'outside', updated: shiftedUpdate(delta) }))
    await reconcileVault()
    expect(row('SELECT title FROM project_items WHERE uid = ?', CARD_UID)?.title).toBe(title)
    const onDisk = vaultFileList(kit).filter((rel) => rel.endsWith(`.${CARD_UID}.md`))
    expect(onDisk).toHaveLength(1)
    expect(parseItemFile(kit.vault.readText(onDisk[0]) ?? '').front.title).toBe(title)
  })

  it.each([
    { name: 'with its tombstone the card is deleted', tombstone: true, survives: false },
    { name: 'without a tombstone the file is written again', tombstone: false, survives: true },
  ])('a vanished card file: $name', async ({ tombstone, survives }) => {
    await importedCard()
    remove(cardRel())
    if (tombstone) put(tombstoneRel(CARD_UID), serializeTombstone({ type: 'item', deleted_at: shiftedUpdate(1000) }))
    await reconcileVault()
    expect(Boolean(row('SELECT id FROM project_items WHERE uid = ?', CARD_UID))).toBe(survives)
    expect(vaultFileList(kit).includes(cardRel())).toBe(survives)
  })

  it('a card file that a deletion from another device removed is not written back while its tombstone is on the way', async () => {
    await importedCard()
    await vaultDeleteReceived(cardRel())
    await processRels([], [cardRel()])
    expect(vaultFileList(kit)).not.toContain(cardRel())
    put(tombstoneRel(CARD_UID), serializeTombstone({ type: 'item', deleted_at: shiftedUpdate(1000) }))
    expect(await processRels([tombstoneRel(CARD_UID)], [])).toBe(true)
    expect(row('SELECT id FROM project_items WHERE uid = ?', CARD_UID)).toBeUndefined()
    expect(vaultFileList(kit)).not.toContain(cardRel())
  })

  it('a tombstone older than the row is dropped and the row keeps its file', async () => {
    await importedCard()
    put(tombstoneRel(CARD_UID), serializeTombstone({ type: 'item', deleted_at: shiftedUpdate(-1000) }))
    await reconcileVault()
    expect(row('SELECT id FROM project_items WHERE uid = ?', CARD_UID)).toBeDefined()
    expect(vaultFileList(kit)).not.toContain(tombstoneRel(CARD_UID))
    expect(vaultFileList(kit)).toContain(cardRel())
  })

  it('exports rows that have no file', async () => {
    const project = await api.createProject({ name: 'Rows' })
    const item = await api.createProjectItem(project.id, { title: 'lonely' })
    kit.sql.database().prepare('DELETE FROM vault_index').run()
    fs.rmSync(path.join(kit.vault.root, 'notes'), { recursive: true })
    await reconcileVault()
    expect(vaultFileList(kit)).toEqual(expect.arrayContaining([`notes/Rows.${project.uid}/_folder.md`,
      `notes/Rows.${project.uid}/lonely.${item.uid}.md`]))
  })

  it('a card whose folder file is missing gets a placeholder folder that its folder file fills in later', async () => {
    put(cardRel(), cardText())
    await reconcileVault()
    const placeholder = row('SELECT id, name, created_at, updated_at FROM projects WHERE uid = ?', FOLDER_UID)
    expect(placeholder).toMatchObject({ name: 'Work', created_at: EPOCH_DB_TIME, updated_at: EPOCH_DB_TIME })
    expect(row('SELECT project_id FROM project_items WHERE uid = ?', CARD_UID)?.project_id).toBe(placeholder?.id)
    expect(vaultFileList(kit)).not.toContain(`${folderDir}/_folder.md`)

    put(`${folderDir}/_folder.md`, folderText())
    await reconcileVault()
    expect(row('SELECT updated_at FROM projects WHERE uid = ?', FOLDER_UID)?.updated_at).not.toBe(EPOCH_DB_TIME)
  })

  it('a dependency on a card that arrives later is restored when it does', async () => {
    put(`${folderDir}/_folder.md`, folderText())
    put(cardRel(), cardText({ deps: [OTHER_UID] }))
    await reconcileVault()
    expect(rows('SELECT * FROM project_item_deps')).toEqual([])
    expect(row("SELECT value FROM app_settings WHERE key = 'vault_pending_links'")?.value).toContain(OTHER_UID)

    put(cardRel(OTHER_UID, 'source'), cardText({ uid: OTHER_UID, title: 'source' }))
    await reconcileVault()
    expect(rows(`SELECT f.uid AS from_uid, t.uid AS to_uid FROM project_item_deps d JOIN project_items f ON f.id = d.from_item_id
      JOIN project_items t ON t.id = d.to_item_id`)).toEqual([{ from_uid: OTHER_UID, to_uid: CARD_UID }])
    expect(row("SELECT value FROM app_settings WHERE key = 'vault_pending_links'")?.value).toBe('[]')
  })

  it('a file that cannot be read is skipped and reported while the others are imported', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined)
    put(`${folderDir}/_folder.md`, folderText())
    put(cardRel(), cardText())
    // A directory under a card's name, as a watcher may report it.
    const unreadable = cardRel(OTHER_UID, 'unreadable')
    fs.mkdirSync(path.join(kit.vault.root, ...unreadable.split('/')))
    await processRels([`${folderDir}/_folder.md`, unreadable, cardRel()], [])
    expect(row('SELECT title FROM project_items WHERE uid = ?', CARD_UID)?.title).toBe('note')
    expect(warn.mock.calls.some((call) => String(call[0]).includes(unreadable))).toBe(true)
    expect(indexLines(kit)).not.toContain(`item ${unreadable}`)
  })

  it.each([
    { name: 'not UTF-8', content: Buffer.from([0x2d, 0x2d, 0x2d, 0x0a, 0xff, 0xfe, 0x0a]) },
    { name: 'without front matter', content: 'just text' },
  ])('a bad file ($name) is skipped and reported while the others are imported', async ({ content }) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined)
    put(`${folderDir}/_folder.md`, folderText())
    put(cardRel(OTHER_UID, 'bad'), content)
    put(cardRel(), cardText())
    await reconcileVault()
    expect(row('SELECT title FROM project_items WHERE uid = ?', CARD_UID)?.title).toBe('note')
    expect(row('SELECT id FROM project_items WHERE uid = ?', OTHER_UID)).toBeUndefined()
    expect(warn.mock.calls.some((call) => String(call[0]).includes(cardRel(OTHER_UID, 'bad')))).toBe(true)
    expect(indexLines(kit)).not.toContain(`item ${cardRel(OTHER_UID, 'bad')}`)
  })

  it('imports an attachment sidecar from outside without reading its image', async () => {
    const image = 'attachments/2026-03/0123456789abcdef.png'
    put(image, Buffer.from([0x89, 0x50, 0x4e, 0x47, 0xff]))
    put('attachments/2026-03/0123456789abcdef.json', serializeAttachmentSidecar({ id: '0123456789abcdef', display_path: image,
      mime: 'image/png', width: 3, height: 2 }))
    await reconcileVault()
    expect(row('SELECT display_path, width FROM attachments WHERE id = ?', '0123456789abcdef')).toEqual({ display_path: image, width: 3 })
    const read = kit.bridge.calls.filter((call) => call.cmd === 'vault_read_entries').flatMap((call) => (call.payload as { rels: string[] }).rels)
    expect(read).not.toContain(image)
  })

  it('an unchanged vault changes nothing, emits nothing and logs nothing', async () => {
    await importedCard()
    const before = rows('SELECT * FROM project_items')
    const emittedBefore = dataChanged().length
    const info = vi.spyOn(console, 'info')
    await reconcileVault()
    expect(rows('SELECT * FROM project_items')).toEqual(before)
    expect(dataChanged()).toHaveLength(emittedBefore)
    expect(info).not.toHaveBeenCalled()
  })

  it('a touched file with the text as imported only brings its index row up to date', async () => {
    await importedCard()
    const before = rows('SELECT * FROM project_items')
    const emittedBefore = dataChanged().length
    // Whole seconds, which the file system keeps exactly.
    const later = new Date(Math.ceil(Date.now() / 1000) * 1000 + 60_000)
    fs.utimesSync(path.join(kit.vault.root, ...cardRel().split('/')), later, later)
    vi.spyOn(console, 'info').mockImplementation(() => undefined)
    await reconcileVault()
    expect(rows('SELECT * FROM project_items')).toEqual(before)
    expect(dataChanged()).toHaveLength(emittedBefore)
    expect(row('SELECT mtime_ms FROM vault_index WHERE rel_path = ?', cardRel())?.mtime_ms).toBe(later.getTime())
  })

  it.each([
    { name: 'a tie goes to the path', delta: 0, parent: FOLDER_UID, subRel: `${folderDir}/Sub.${SUB_UID}/_folder.md` },
    { name: 'a newer row moves the folder file', delta: 1000, parent: null, subRel: `notes/Sub.${SUB_UID}/_folder.md` },
  ])('heals a folder parent that disagrees with its path on an unchanged vault: $name', async ({ delta, parent, subRel }) => {
    vi.spyOn(console, 'info').mockImplementation(() => undefined)
    put(`${folderDir}/Sub.${SUB_UID}/_folder.md`, serializeFolderFile({ id: SUB_UID, title: 'Sub', status: 'active', created: UPDATED, updated: UPDATED }))
    await importedCard()
    const stored = String(row('SELECT updated_at FROM projects WHERE uid = ?', SUB_UID)?.updated_at)
    kit.sql.database().prepare('UPDATE projects SET parent_id = NULL, updated_at = ? WHERE uid = ?')
      .run(msToDbTime((dbTimeToMs(stored) ?? 0) + delta), SUB_UID)
    await reconcileVault()
    expect(row('SELECT pp.uid AS parent FROM projects p LEFT JOIN projects pp ON pp.id = p.parent_id WHERE p.uid = ?', SUB_UID)?.parent)
      .toBe(parent)
    expect(vaultFileList(kit).filter((rel) => rel.endsWith('/_folder.md'))).toEqual(expect.arrayContaining([subRel]))
  })

  it.each([
    { name: 'an unchanged vault', delta: 0, writes: false },
    { name: 'a vault whose older file is written back', delta: -1000, writes: true },
  ])('prunes empty folders after the scan and after the last vault write: $name', async ({ delta, writes }) => {
    await importedCard()
    if (delta !== 0) put(cardRel(), cardText({ title: 'outside', updated: shiftedUpdate(delta) }))
    const from = kit.bridge.calls.length
    await reconcileVault()
    const commands = kit.bridge.calls.slice(from).map((call) => call.cmd)
    expect(commands.includes('vault_write')).toBe(writes)
    const lastPrune = commands.lastIndexOf('vault_prune_empty_dirs')
    expect(lastPrune).toBeGreaterThan(commands.indexOf('vault_scan'))
    expect(lastPrune).toBeGreaterThan(commands.lastIndexOf('vault_write'))
  })

  it('announces an import with "data-changed"', async () => {
    await importedCard()
    expect(dataChanged().map((call) => (call.payload as { payload: unknown }).payload)).toEqual(['vault'])
  })

  it('deleting the last search card leaves a tombstone that another device follows instead of restoring the file', async () => {
    const itemId = await importedCard()
    const { cards } = await api.saveItemSearchCards(itemId, [{ keyword: 'k', title: 't' }])
    await api.deleteItemSearchCard(itemId, cards[0].id)
    const tombstone = kit.vault.readText(tombstoneRel(CARD_UID)) ?? ''
    expect(JSON.parse(tombstone)).toMatchObject({ type: 'card' })

    // Another device: it still has the search card, made before the deletion, and its file when the
    // file vanishes and the tombstone arrives.
    await api.saveItemSearchCards(itemId, [{ keyword: 'k', title: 't' }])
    kit.sql.database().prepare("UPDATE project_item_search_cards SET created_at = '2020-01-01T00:00:00.000000'").run()
    remove(cardsRel(CARD_UID))
    put(tombstoneRel(CARD_UID), tombstone)
    await reconcileVault()
    expect(vaultFileList(kit)).not.toContain(cardsRel(CARD_UID))
    expect(rows('SELECT * FROM project_item_search_cards')).toEqual([])
    expect(row('SELECT id FROM project_items WHERE uid = ?', CARD_UID)).toBeDefined()

    // New search cards later lift the tombstone again.
    await api.saveItemSearchCards(itemId, [{ keyword: 'again' }])
    expect(vaultFileList(kit)).not.toContain(tombstoneRel(CARD_UID))
  })

  it('a search-card tombstone keeps the search cards made after it, and vault and database agree', async () => {
    const itemId = await importedCard()
    await api.saveItemSearchCards(itemId, [{ keyword: 'old' }, { keyword: 'new' }])
    kit.sql.database().prepare("UPDATE project_item_search_cards SET created_at = '2020-01-01T00:00:00.000000' WHERE keyword = 'old'").run()
    put(tombstoneRel(CARD_UID), serializeTombstone({ type: 'card', deleted_at: '2024-01-01T00:00:00.000+09:00' }))
    await reconcileVault()
    expect(rows('SELECT keyword FROM project_item_search_cards')).toEqual([{ keyword: 'new' }])
    expect(vaultFileList(kit)).not.toContain(tombstoneRel(CARD_UID))
    expect(JSON.parse(kit.vault.readText(cardsRel(CARD_UID)) ?? '{}').cards.map((card: { keyword: string }) => card.keyword)).toEqual(['new'])
  })

  it('a card and a folder file written by hand without times are imported with the file\'s modification time', async () => {
    put(`${folderDir}/_folder.md`, '---\nid: ' + FOLDER_UID + '\ntitle: Work\nstatus: active\n---\n')
    put(cardRel(), '---\nid: ' + CARD_UID + '\nkind: memo\ntitle: note\n---\n\nbody')
    const stamp = new Date('2026-02-03T04:05:06.789Z')
    for (const rel of [`${folderDir}/_folder.md`, cardRel()]) fs.utimesSync(path.join(kit.vault.root, ...rel.split('/')), stamp, stamp)
    await reconcileVault()
    for (const table of ['projects', 'project_items']) {
      const stored = row(`SELECT created_at, updated_at FROM ${table} WHERE uid IN (?, ?)`, FOLDER_UID, CARD_UID)
      expect(dbTimeToMs(String(stored?.created_at))).toBe(stamp.getTime())
      expect(dbTimeToMs(String(stored?.updated_at))).toBe(stamp.getTime())
    }
  })

  it.each([
    { name: 'a bad row', failsWhen: "NEW.title = 'bad'", imported: ['note', 'other'] },
    { name: 'a full disk', failsWhen: '1', imported: [] },
  ])('a batch that fails on $name leaves nothing of the failing files and reports them', async ({ failsWhen, imported }) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined)
    const lostDir = 'notes/Lost.ccccccccccccccc1'
    const badRel = `${lostDir}/bad.${'bbbbbbbbbbbbbbb3'}.md`
    put(`${folderDir}/_folder.md`, folderText())
    put(cardRel(), cardText())
    // Its folder file has not arrived: the placeholder made for it goes with the failing card.
    put(badRel, cardText({ uid: 'bbbbbbbbbbbbbbb3', title: 'bad' }))
    put(cardRel(OTHER_UID, 'other'), cardText({ uid: OTHER_UID, title: 'other' }))
    kit.sql.database().exec(`CREATE TRIGGER disk BEFORE INSERT ON project_items WHEN ${failsWhen}
      BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END`)
    await reconcileVault()
    expect(rows('SELECT title FROM project_items ORDER BY title').map((stored) => stored.title)).toEqual(imported)
    expect(row("SELECT id FROM projects WHERE uid = 'ccccccccccccccc1'")).toBeUndefined()
    expect(indexLines(kit)).not.toContain(`item ${badRel}`)
    const reported = (rel: string) => warn.mock.calls.some((call) => String(call[0]).includes(rel))
    expect(reported(badRel)).toBe(true)
    expect(reported(cardRel())).toBe(imported.length === 0)

    // Nothing was recorded, so the next reconciliation tries the files again.
    kit.sql.database().exec('DROP TRIGGER disk')
    await reconcileVault()
    expect(rows('SELECT title FROM project_items ORDER BY title').map((stored) => stored.title)).toEqual(['bad', 'note', 'other'])
  })

  it('cards planned while the batch before them failed are planned again on what landed', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined)
    const badUid = 'bbbbbbbbbbbbbbb3'
    put(`${folderDir}/_folder.md`, folderText())
    // More cards than one batch holds: the bad one fails the first batch, and the cards of the second
    // name it as their source, so the second must not be planned as if the first had landed.
    put(cardRel(badUid, 'bad'), cardText({ uid: badUid, title: 'bad' }))
    const cards = 2001
    for (let n = 0; n < cards; n++) {
      const uid = 'd' + n.toString(16).padStart(15, '0')
      put(cardRel(uid, `card-${String(n).padStart(4, '0')}`), cardText({ uid, title: `card-${n}`, deps: [badUid] }))
    }
    kit.sql.database().exec(`CREATE TRIGGER disk BEFORE INSERT ON project_items WHEN NEW.title = 'bad'
      BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END`)
    await reconcileVault()
    expect(row('SELECT COUNT(*) AS n FROM project_items')?.n).toBe(cards)
    expect(warn.mock.calls.some((call) => String(call[0]).includes(cardRel(badUid, 'bad')))).toBe(true)

    // Once the source arrives, every card gets its link from it.
    kit.sql.database().exec('DROP TRIGGER disk')
    await reconcileVault()
    expect(row('SELECT COUNT(*) AS n FROM project_item_deps')?.n).toBe(cards)
  })

  it('a stray copy in a later batch goes when the batch before moved its card\'s record', async () => {
    const strayRel = cardRel(CARD_UID, 'zz-stray')
    put(`${folderDir}/_folder.md`, folderText())
    put(strayRel, cardText())
    await reconcileVault()
    // A newer copy lands in the first batch and takes the card's record; the stray, touched but the
    // same text, comes in the second one after it.
    put(cardRel(CARD_UID, 'a-copy'), cardText({ title: 'moved', updated: '2026-03-02T10:00:00.000+09:00' }))
    for (let n = 0; n < 2000; n++) {
      const uid = 'd' + n.toString(16).padStart(15, '0')
      put(cardRel(uid, `card-${String(n).padStart(4, '0')}`), cardText({ uid, title: `card-${n}` }))
    }
    const later = new Date(Date.now() + 60_000)
    fs.utimesSync(path.join(kit.vault.root, ...strayRel.split('/')), later, later)
    // The first batch's statements reach the database only after the second batch's reads, as two
    // requests may reach the shell out of order.
    let release: () => void = () => undefined
    const held = new Promise<void>((resolve) => (release = resolve))
    let holding = true
    kit.bridge.handle('plugin:sql|execute', async (payload) => {
      if (holding) {
        holding = false
        await held
      }
      return kit.sql.invoke('plugin:sql|execute', payload as Record<string, unknown>)
    })
    kit.bridge.handle('plugin:sql|select', (payload) => {
      const answer = kit.sql.invoke('plugin:sql|select', payload as Record<string, unknown>)
      if (JSON.stringify(payload).includes(strayRel)) release()
      return answer
    })
    await reconcileVault()
    expect(vaultFileList(kit).filter((rel) => rel.endsWith(`.${CARD_UID}.md`))).toEqual([cardRel(CARD_UID, 'a-copy')])
    expect(row('SELECT title FROM project_items WHERE uid = ?', CARD_UID)?.title).toBe('moved')
  })

  it('imports every card of a run of batches that ends in smaller ones, with links across them', async () => {
    put(`${folderDir}/_folder.md`, folderText())
    const cards = 4321
    const uidOf = (n: number) => 'd' + n.toString(16).padStart(15, '0')
    // Each card names the one after it, whose file comes in the same or a later batch.
    for (let n = 0; n < cards; n++) {
      put(cardRel(uidOf(n), `card-${String(n).padStart(4, '0')}`), cardText({ uid: uidOf(n), title: `card-${n}`, deps: n + 1 < cards ? [uidOf(n + 1)] : [] }))
    }
    await reconcileVault()
    expect(row('SELECT COUNT(*) AS n FROM project_items')?.n).toBe(cards)
    expect(row('SELECT COUNT(*) AS n FROM project_item_deps')?.n).toBe(cards - 1)
    expect(row('SELECT COUNT(*) AS n FROM vault_index')?.n).toBe(cards + 1)
  })

  it('folders and cards without a saved order come in name order, numbers by value', async () => {
    const folders = ['Folder 107', 'Folder 9', 'Folder 90']
    folders.forEach((name, n) => {
      const uid = `f00000000000000${n}`
      put(`notes/${name}.${uid}/_folder.md`, serializeFolderFile({ id: uid, title: name, status: 'active', created: UPDATED, updated: UPDATED }))
    })
    put(`${folderDir}/_folder.md`, folderText())
    for (const [n, title] of ['메모 23', '메모 4', '메모 7'].entries()) put(cardRel(`c00000000000000${n}`, title), cardText({ uid: `c00000000000000${n}`, title }))
    await reconcileVault()
    expect((await api.getProjects()).projects.map((folder) => folder.name)).toEqual(['Folder 9', 'Folder 90', 'Folder 107', 'Work'])
    const work = Number(row('SELECT id FROM projects WHERE uid = ?', FOLDER_UID)?.id)
    expect((await api.getProjectItems(work)).items.map((item) => item.title)).toEqual(['메모 4', '메모 7', '메모 23'])
  })

  it('imports a vault of many cards in a few database calls', async () => {
    put(`${folderDir}/_folder.md`, folderText())
    for (let n = 0; n < 60; n++) {
      const uid = 'd' + n.toString(16).padStart(15, '0')
      put(cardRel(uid, `card-${n}`), cardText({ uid, title: `card-${n}`, deps: n > 0 ? ['d' + (n - 1).toString(16).padStart(15, '0')] : [] }))
    }
    await reconcileVault()
    expect(row('SELECT COUNT(*) AS n FROM project_items')?.n).toBe(60)
    expect(row('SELECT COUNT(*) AS n FROM project_item_deps')?.n).toBe(59)
    const sqlCalls = kit.bridge.calls.filter((call) => call.cmd.startsWith('plugin:sql|')).length
    expect(sqlCalls).toBeLessThan(30)
  })
})

describe('start-up steps', () => {
  it('the first export writes every row of a database without vault index, once', async () => {
    const project = await api.createProject({ name: 'Old' })
    await api.createProjectItem(project.id, { title: 'kept' })
    kit.sql.database().prepare('DELETE FROM vault_index').run()
    fs.rmSync(path.join(kit.vault.root, 'notes'), { recursive: true })
    expect(await ensureVaultExported()).toBe(true)
    expect(vaultFileList(kit).filter((rel) => rel.startsWith('notes/'))).toHaveLength(2)
    expect(await ensureVaultExported()).toBe(false)
  })

  it('the reset empties the derived tables, keeps the settings and tells the views', async () => {
    await importedCard()
    kit.sql.database().prepare("INSERT INTO app_settings (key, value) VALUES ('theme', 'dark')").run()
    const announced = dataChanged().length
    await resetDerivedTables()
    // Views that read before it, such as the home painted during the start-up hold, read again.
    expect(dataChanged()).toHaveLength(announced + 1)
    expect(rows('SELECT * FROM projects')).toEqual([])
    expect(rows('SELECT * FROM vault_index')).toEqual([])
    expect(row("SELECT value FROM app_settings WHERE key = 'theme'")?.value).toBe('dark')
    await reconcileVault()
    expect(row('SELECT title FROM project_items WHERE uid = ?', CARD_UID)?.title).toBe('note')
  })
})
