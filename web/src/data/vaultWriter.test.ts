import { afterEach, describe, expect, it, vi } from 'vitest'
import { api } from './api'
import { getDb } from './db'
import { useTestKit } from './testing/testKit'
import { indexLines, vaultFileList } from './testing/vaultListing'
import { isSelfWriteEcho } from './vaultBridge'
import { parseFolderFile, serializeTombstone } from './vaultFiles'
import type { ColumnValues } from './rows/tables'
import { newUid, tombstoneRel } from './vaultNames'
import { insertItemForFile, readItemForFile, writeAttachmentSidecar } from './vaultWriter'

const kit = useTestKit()
afterEach(() => {
  vi.restoreAllMocks()
})

const emitted = () =>
  kit.bridge.calls.filter((call) => call.cmd === 'plugin:event|emit').map((call) => (call.payload as { payload: unknown }).payload)
const notesFiles = () => vaultFileList(kit).filter((rel) => rel.startsWith('notes/'))

async function folderTree() {
  const top = await api.createProject({ name: 'Top' })
  const sub = await api.createProject({ name: 'Sub', parent_id: top.id })
  const a = await api.createProjectItem(top.id, { title: 'a' })
  const b = await api.createProjectItem(sub.id, { title: 'b' })
  const inside = (dir: string) => [`${dir}/Sub.${sub.uid}/_folder.md`, `${dir}/Sub.${sub.uid}/b.${b.uid}.md`, `${dir}/_folder.md`, `${dir}/a.${a.uid}.md`]
  return { top, inside }
}

describe('folder moves', () => {
  it('rename the directory once, re-point the index and announce old paths, then new ones', async () => {
    const { top, inside } = await folderTree()
    const oldDir = `notes/Top.${top.uid}`
    const newDir = `notes/Renamed.${top.uid}`
    await api.updateProject(top.id, { name: 'Renamed' })
    expect(kit.bridge.calls.filter((call) => call.cmd === 'vault_rename').map((call) => call.payload)).toEqual([{ from: oldDir, to: newDir }])
    expect(notesFiles()).toEqual(inside(newDir))
    expect(emitted()).toEqual([[...inside(oldDir), ...inside(newDir)]])
    expect(indexLines(kit).filter((line) => !line.startsWith('tombstone'))).toEqual(
      inside(newDir).map((rel) => `${rel.endsWith('_folder.md') ? 'project' : 'item'} ${rel}`).sort(),
    )
    // The watcher's echo of either side is the page's own.
    expect(isSelfWriteEcho(inside(oldDir)[3])).toBe(true)
    expect(isSelfWriteEcho(inside(newDir)[1])).toBe(true)
  })

  it('move indexed files one by one when the rename fails, leaving the others behind', async () => {
    const { top, inside } = await folderTree()
    const oldDir = `notes/Top.${top.uid}`
    const newDir = `notes/Moved.${top.uid}`
    await kit.vault.invoke('vault_write', { rel: `${oldDir}/stray.txt`, content: 'not indexed' }, {})
    kit.bridge.handle('vault_rename', () => {
      throw '이동 실패: locked'
    })
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined)
    await api.updateProject(top.id, { name: 'Moved' })
    expect(warn).toHaveBeenCalledWith(`[vault] 폴더 rename 실패 — 파일 단위 이동 폴백 (${oldDir} → ${newDir}):`, '이동 실패: locked')
    expect(notesFiles()).toEqual([...inside(newDir), `${oldDir}/stray.txt`])
    expect(parseFolderFile(kit.vault.readText(`${newDir}/_folder.md`)!).title).toBe('Moved')
  })
})

const CARD_INPUTS: [string, ColumnValues][] = [
  ['defaults only', {}],
  ['every kind of input', { kind: 'memo', title: 'Plan', content: 'body', completed: true, hidden: false, favorite: true, summary: 's',
    start_date: '2025-01-02', due_date: null, show_on_calendar: true, sort_order: 3, pos_x: -0, pos_y: 2.5, user_pos_x: 0, card_w: 200,
    editor_h: 0, created_at: '2025-01-01 09:30:00' }],
  ['values their columns convert', { title: 12.5, content: true, summary: 0.1 + 0.2, pos_x: '7', sort_order: '2x', card_w: '300', hidden: 'no' }],
]

describe('card files', () => {
  it.each(CARD_INPUTS)('a new card answers its row as the database stores it: %s', async (_name, input) => {
    const folder = await api.createProject({ name: 'F' })
    const created = await insertItemForFile({ uid: newUid(), project_id: folder.id, ...input }, folder.id)
    expect(created).not.toBeNull()
    expect(created).toEqual(await readItemForFile(Number(created!.id)))
    expect(await insertItemForFile({ uid: newUid(), project_id: 999, ...input }, 999)).toBeNull()
  })

  it.each(CARD_INPUTS)('a card inserted where its folder\'s chain is at hand answers its row as stored: %s', async (_name, input) => {
    const folder = await api.createProject({ name: 'F' })
    await insertItemForFile({ uid: newUid(), project_id: folder.id, created_at: '2025-01-01 09:30:00', updated_at: 'now' }, folder.id)
    const created = await insertItemForFile({ uid: newUid(), project_id: folder.id, created_at: '2025-01-01 09:30:00', updated_at: 'now', ...input }, folder.id)
    expect(created).toEqual(await readItemForFile(Number(created!.id)))
  })

  it('a first write clears a tombstone another device left for the uid', async () => {
    const folder = await api.createProject({ name: 'F' })
    const card = await api.createProjectItem(folder.id, { title: 'c' })
    await kit.vault.invoke('vault_write', { rel: tombstoneRel(card.uid), content: serializeTombstone({ type: 'item', deleted_at: 'x' }) }, {})
    // As after a rebuild of the index from a vault that lacked the card's file.
    const db = await getDb()
    await db.execute('DELETE FROM vault_index WHERE uid = ?', [card.uid])
    await api.updateProjectItem(card.id, { title: 'again' })
    expect(kit.vault.readText(tombstoneRel(card.uid))).toBeNull()
  })
})

describe('attachment sidecars', () => {
  async function attachment(id: string, displayPath: string, itemId: number | null) {
    const db = await getDb()
    await db.execute(
      'INSERT INTO attachments (id, item_id, original_name, mime, size_bytes, width, height, display_path, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)',
      [id, itemId, 'photo.png', 'image/png', 1234, 640, 480, displayPath, '2025-01-31 09:05:07'],
    )
    await writeAttachmentSidecar(id)
  }

  it('are written beside the display image with every member, and nowhere outside attachments/', async () => {
    const folder = await api.createProject({ name: 'F' })
    const card = await api.createProjectItem(folder.id, { title: 'c' })
    await attachment('00000000000000aa', 'attachments/2025-01/00000000000000aa.png', card.id)
    const sidecar = JSON.parse(kit.vault.readText('attachments/2025-01/00000000000000aa.json')!)
    expect(Object.keys(sidecar)).toEqual(['id', 'item', 'original_name', 'mime', 'size_bytes', 'width', 'height', 'display_path',
      'original_path', 'display_size_bytes', 'display_width', 'display_height', 'description', 'created'])
    expect(sidecar).toMatchObject({ id: '00000000000000aa', item: card.uid, size_bytes: 1234, original_path: null })
    expect(sidecar.created).toMatch(/^2025-01-31T09:05:07\.000[+-]\d{2}:\d{2}$/)
    expect(indexLines(kit)).toContain('attachment attachments/2025-01/00000000000000aa.json')

    const before = vaultFileList(kit)
    await attachment('00000000000000bb', 'elsewhere/00000000000000bb.png', null)
    await attachment('00000000000000cc', 'attachments/2025-01/00000000000000cc', null)
    expect(vaultFileList(kit)).toEqual(before)
  })
})
