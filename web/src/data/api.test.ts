import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { api } from './api'
import { ensureInboxProject } from './facade/inboxProject'
import { folderSummaries, meetingSearch } from './ports/assistantServices'
import { ServiceUnavailableError } from './ports/port'
import { shareSync } from './ports/shareSync'
import { workIntegrations } from './ports/workIntegrations'
import { useTestKit } from './testing/testKit'
import { indexLines, storedRow, vaultFileList } from './testing/vaultListing'
import { parseFolderFile, parseItemFile, parseTombstone } from './vaultFiles'
import { cardsRel, itemFileName, tombstoneRel } from './vaultNames'
import { QUEUE_DELAY_MS } from './vaultWriter'
import { insertAttachment } from './attachments/attachmentRows'
import { msToRfc3339 } from './vaultTime'
import { WAIT_LIMIT_MS } from '../host/testing/waitLimit'

const kit = useTestKit()
let restorePorts: (() => void)[] = []
let summaryRequests: number[]
let shareNotices: string[]

beforeEach(() => {
  summaryRequests = []
  shareNotices = []
  restorePorts = [
    folderSummaries.provide({
      queueFolderSummary: async (id) => void summaryRequests.push(id),
      deleteFolderSummaries: async () => undefined,
    }),
    shareSync.provide({
      noteContentChanged: (uid, title) => void shareNotices.push(`${uid}:${title}`),
      cancelShareSync: (uid) => void shareNotices.push(`cancel:${uid}`),
      flushShareSync: () => undefined,
    }),
  ]
})
afterEach(() => {
  restorePorts.forEach((restore) => restore())
  vi.useRealTimers()
  vi.restoreAllMocks()
})

function relOf(uid: string, type = 'item'): string {
  const row = kit.sql.database().prepare('SELECT rel_path FROM vault_index WHERE uid = ? AND entity_type = ?').get(uid, type) as
    | { rel_path: string }
    | undefined
  if (!row) throw new Error(`no ${type} file indexed for ${uid}`)
  return row.rel_path
}

function itemFront(uid: string) {
  return parseItemFile(kit.vault.readText(relOf(uid))!).front
}

const notesFiles = () => vaultFileList(kit).filter((rel) => rel.startsWith('notes/'))
const vaultWrites = () => kit.bridge.calls.filter((call) => call.cmd === 'vault_write')

describe('folders', () => {
  it('renaming and moving a folder carries its sub-folders and cards along', async () => {
    const top = await api.createProject({ name: 'Work' })
    const sub = await api.createProject({ name: 'Plans', parent_id: top.id })
    const card = await api.createProjectItem(sub.id, { kind: 'memo', title: 'Q1' })
    const topDir = `notes/Work.${top.uid}`
    expect(notesFiles()).toEqual([
      `${topDir}/Plans.${sub.uid}/Q1.${card.uid}.md`,
      `${topDir}/Plans.${sub.uid}/_folder.md`,
      `${topDir}/_folder.md`,
    ])

    const renamed = await api.updateProject(top.id, { name: '업무 2025' })
    expect(renamed).toMatchObject({ name: '업무 2025', item_count: 0 })
    const newTop = `notes/업무-2025.${top.uid}`
    expect(notesFiles()).toEqual([
      `${newTop}/Plans.${sub.uid}/Q1.${card.uid}.md`,
      `${newTop}/Plans.${sub.uid}/_folder.md`,
      `${newTop}/_folder.md`,
    ])
    expect(parseFolderFile(kit.vault.readText(`${newTop}/_folder.md`)!).title).toBe('업무 2025')
    expect(relOf(card.uid)).toBe(`${newTop}/Plans.${sub.uid}/Q1.${card.uid}.md`)

    await api.updateProject(sub.id, { parent_id: null })
    expect(storedRow(kit, 'projects', sub.id)?.parent_id).toBeNull()
    expect(notesFiles()).toEqual([`notes/Plans.${sub.uid}/Q1.${card.uid}.md`, `notes/Plans.${sub.uid}/_folder.md`, `${newTop}/_folder.md`])
    expect(indexLines(kit).filter((line) => line.startsWith('item') || line.startsWith('project'))).toEqual([
      `item notes/Plans.${sub.uid}/Q1.${card.uid}.md`,
      `project notes/Plans.${sub.uid}/_folder.md`,
      `project ${newTop}/_folder.md`,
    ])
  })

  it('deleting a folder removes its subtree files and leaves a tombstone for every folder and card', async () => {
    const top = await api.createProject({ name: 'Top' })
    const sub = await api.createProject({ name: 'Sub', parent_id: top.id })
    const keep = await api.createProject({ name: 'Keep' })
    const a = await api.createProjectItem(top.id, { title: 'a' })
    const b = await api.createProjectItem(sub.id, { title: 'b' })
    const outside = await api.createProjectItem(keep.id, { title: 'outside' })
    await api.saveItemSearchCards(b.id, [{ keyword: 'k', title: 't' }])
    await api.addCrossLink(b.id, outside.id)
    expect(itemFront(outside.uid).xlinks).toEqual([b.uid])

    await api.deleteProject(top.id)

    const db = kit.sql.database()
    expect(db.prepare('SELECT name FROM projects').all()).toEqual([{ name: 'Keep' }])
    expect(db.prepare('SELECT title FROM project_items').all()).toEqual([{ title: 'outside' }])
    expect(db.prepare('SELECT COUNT(*) AS n FROM project_item_search_cards').get()).toEqual({ n: 0 })
    expect(notesFiles()).toEqual([`notes/Keep.${keep.uid}/_folder.md`, `notes/Keep.${keep.uid}/outside.${outside.uid}.md`])
    expect(kit.vault.readText(cardsRel(b.uid))).toBeNull()
    for (const [uid, type] of [[top.uid, 'project'], [sub.uid, 'project'], [a.uid, 'item'], [b.uid, 'item']]) {
      expect(parseTombstone(kit.vault.readText(tombstoneRel(uid))!)?.type).toBe(type)
    }
    expect(indexLines(kit).filter((line) => !line.startsWith('tombstone'))).toEqual([
      `item notes/Keep.${keep.uid}/outside.${outside.uid}.md`,
      `project notes/Keep.${keep.uid}/_folder.md`,
    ])
    // The card that was linked from inside no longer names the deleted card.
    expect(itemFront(outside.uid).xlinks).toBeUndefined()
  })

  it('refuses impossible nesting and keeps the system folder', async () => {
    const top = await api.createProject({ name: 'Top' })
    const child = await api.createProject({ name: 'Child', parent_id: top.id })
    const cases: [number, number, string][] = [
      [top.id, child.id, 'Folder cannot be nested under its own descendant'],
      [top.id, top.id, 'Folder cannot be nested under its own descendant'],
      [top.id, 999, 'Parent folder 999 not found'],
    ]
    for (const [id, parent, message] of cases) await expect(api.updateProject(id, { parent_id: parent })).rejects.toThrow(message)
    await expect(api.createProject({ name: 'x', parent_id: 999 })).rejects.toThrow('Parent folder 999 not found')
    expect(storedRow(kit, 'projects', top.id)?.parent_id).toBeNull()

    const inbox = await ensureInboxProject()
    await expect(api.deleteProject(inbox.id)).rejects.toThrow('시스템 폴더는 삭제할 수 없습니다')
    expect(storedRow(kit, 'projects', inbox.id)).toBeDefined()
    await expect(api.deleteProject(999)).rejects.toThrow('Project 999 not found')
  })

  it('lists folders without the system folder, with card counts, and counts deep', async () => {
    await ensureInboxProject()
    const second = await api.createProject({ name: 'B', sort_order: 2 })
    const first = await api.createProject({ name: 'A', sort_order: 1 })
    const below = await api.createProject({ name: 'A1', parent_id: first.id, sort_order: 3 })
    for (const title of ['t1', 't2', 't3']) await api.createProjectItem(first.id, { kind: 'todo', title, completed: title === 't1' })
    for (const title of ['m1', 'm2']) await api.createProjectItem(first.id, { kind: 'memo', title })
    await api.createProjectItem(below.id, { kind: 'memo', title: 'deep', hidden: true })

    const { projects, count } = await api.getProjects()
    expect(count).toBe(3)
    expect(projects.map((p) => [p.name, p.item_count, p.todo_count, p.done_count])).toEqual([
      ['A', 5, 3, 1],
      ['B', 0, 0, 0],
      ['A1', 1, 0, 0],
    ])
    expect(await api.countProjectItemsDeep(first.id)).toEqual({ todo_count: 3, memo_count: 3 })
    expect(await api.countProjectItemsDeep(second.id)).toEqual({ todo_count: 0, memo_count: 0 })
  })

  it('queues a summary only when what the folder is about changed', async () => {
    const folder = await api.createProject({ name: 'F' })
    expect(summaryRequests).toEqual([folder.id])
    await api.updateProject(folder.id, { collapsed: true, color: '#fff' })
    await api.updateProject(folder.id, { name: 'F' })
    expect(summaryRequests).toEqual([folder.id])
    await api.updateProject(folder.id, { description: 'about' })
    expect(summaryRequests).toEqual([folder.id, folder.id])
  })
})

describe('cards', () => {
  it('creates a card with its file and copies the board position as the user position', async () => {
    const folder = await api.createProject({ name: 'F' })
    const card = await api.createProjectItem(folder.id, { kind: 'todo', title: 'Plan', content: '- [ ] one', pos_x: 10, pos_y: 20 })
    expect(card).toMatchObject({ title: 'Plan', kind: 'todo', pos_x: 10, user_pos_x: 10, user_pos_y: 20, search_card_count: 0 })
    expect(card).not.toHaveProperty('summary')
    const stored = storedRow(kit, 'project_items', card.id)!
    expect(stored.content_updated_at).toBe(stored.updated_at)
    const { front, body } = parseItemFile(kit.vault.readText(relOf(card.uid))!)
    expect(front).toMatchObject({ id: card.uid, kind: 'todo', title: 'Plan', completed: false, layout: { x: 10, y: 20, ux: 10, uy: 20 } })
    expect(body).toBe('- [ ] one')
    await expect(api.createProjectItem(folder.id, { start_date: '2025-03-01', due_date: '2025-02-28' })).rejects.toThrow(
      'start_date must not be after due_date',
    )
    await expect(api.createProjectItem(999, { title: 'x' })).rejects.toThrow('Project 999 not found')
    expect(kit.sql.database().prepare("SELECT COUNT(*) AS n FROM project_items WHERE title = 'x'").get()).toEqual({ n: 0 })
  })

  it('a new title moves the file; an empty patch writes nothing and still gives the card', async () => {
    const folder = await api.createProject({ name: 'F' })
    const card = await api.createProjectItem(folder.id, { title: 'Old' })
    const oldRel = relOf(card.uid)
    await api.updateProjectItem(card.id, { title: 'New name' })
    expect(kit.vault.readText(oldRel)).toBeNull()
    expect(relOf(card.uid)).toBe(`notes/F.${folder.uid}/New-name.${card.uid}.md`)
    expect(indexLines(kit).filter((line) => line.startsWith('item'))).toHaveLength(1)

    const writes = vaultWrites().length
    const before = storedRow(kit, 'project_items', card.id)
    expect(await api.updateProjectItem(card.id, {})).toMatchObject({ id: card.id, title: 'New name' })
    expect(vaultWrites()).toHaveLength(writes)
    expect(storedRow(kit, 'project_items', card.id)).toEqual(before)
    await expect(api.updateProjectItem(999, { title: 'x' })).rejects.toThrow('Item 999 not found')
  })

  it('saving a card in a nested folder costs four round trips and gives back the saved card', async () => {
    const top = await api.createProject({ name: 'Top' })
    const middle = await api.createProject({ name: 'Middle', parent_id: top.id })
    const folder = await api.createProject({ name: 'Leaf', parent_id: middle.id })
    const card = await api.createProjectItem(folder.id, { title: 'Plan', content: 'old' })
    await api.saveItemSearchCards(card.id, [{ keyword: 'k' }])
    const callsBefore = kit.bridge.calls.length
    const saved = await api.updateProjectItem(card.id, { content: 'new text' })
    expect(kit.bridge.calls.length - callsBefore).toBeLessThanOrEqual(4)
    expect(saved).toMatchObject({ id: card.id, content: 'new text', search_card_count: 1 })
    expect(relOf(card.uid)).toBe(`notes/Top.${top.uid}/Middle.${middle.uid}/Leaf.${folder.uid}/Plan.${card.uid}.md`)
    expect(kit.vault.readText(relOf(card.uid))).toContain('new text')
  })

  it('renaming a card in a nested folder costs four round trips and moves its file and index row', async () => {
    const top = await api.createProject({ name: 'Top' })
    const middle = await api.createProject({ name: 'Middle', parent_id: top.id })
    const folder = await api.createProject({ name: 'Leaf', parent_id: middle.id })
    const card = await api.createProjectItem(folder.id, { title: 'Plan', content: 'body' })
    const dir = `notes/Top.${top.uid}/Middle.${middle.uid}/Leaf.${folder.uid}`
    const callsBefore = kit.bridge.calls.length
    const saved = await api.updateProjectItem(card.id, { title: 'New plan' })
    expect(kit.bridge.calls.length - callsBefore).toBeLessThanOrEqual(4)
    expect(saved).toMatchObject({ id: card.id, title: 'New plan', content: 'body' })
    const rel = `${dir}/${itemFileName('New plan', card.uid)}`
    expect(notesFiles().filter((file) => !file.endsWith('/_folder.md'))).toEqual([rel])
    expect(indexLines(kit).filter((line) => line.startsWith('item '))).toEqual([`item ${rel}`])
    expect(parseItemFile(kit.vault.readText(rel)!).front).toMatchObject({ id: card.uid, title: 'New plan' })
  })

  it('creating a card in a nested folder costs two round trips: the insert answers what its file needs', async () => {
    const top = await api.createProject({ name: 'Top' })
    const folder = await api.createProject({ name: 'Leaf', parent_id: top.id })
    const callsBefore = kit.bridge.calls.length
    const card = await api.createProjectItem(folder.id, { title: 'Plan', content: 'body' })
    expect(kit.bridge.calls.slice(callsBefore).map((call) => call.cmd)).toEqual(['plugin:sql|select', 'vault_write'])
    expect(card).toMatchObject({ project_id: folder.id, title: 'Plan', content: 'body', search_card_count: 0 })
    const rel = `notes/Top.${top.uid}/Leaf.${folder.uid}/Plan.${card.uid}.md`
    expect(relOf(card.uid)).toBe(rel)
    expect(parseItemFile(kit.vault.readText(rel)!).front).toMatchObject({ id: card.uid, title: 'Plan' })
    expect(itemFront(card.uid)).not.toHaveProperty('deps')
  })

  it('stamps completion of a todo only, with the same time as the update', async () => {
    const folder = await api.createProject({ name: 'F' })
    const todo = await api.createProjectItem(folder.id, { kind: 'todo', title: 't' })
    const memo = await api.createProjectItem(folder.id, { kind: 'memo', title: 'm' })
    await api.updateProjectItem(todo.id, { completed: true })
    const done = storedRow(kit, 'project_items', todo.id)!
    expect(done.completed_at).toBe(done.updated_at)
    expect(itemFront(todo.uid).completed_at).toMatch(/^\d{4}-\d{2}-\d{2}T/)
    await api.updateProjectItem(todo.id, { completed: false })
    expect(storedRow(kit, 'project_items', todo.id)?.completed_at).toBeNull()
    await api.updateProjectItem(memo.id, { completed: true })
    expect(storedRow(kit, 'project_items', memo.id)?.completed_at).toBeNull()
  })

  it('a layout change writes the file but neither queues a summary nor tells the share queue', async () => {
    const folder = await api.createProject({ name: 'F' })
    const card = await api.createProjectItem(folder.id, { title: 't' })
    summaryRequests = []
    const before = storedRow(kit, 'project_items', card.id)!
    await api.updateProjectItem(card.id, { pos_x: 40 })
    expect(itemFront(card.uid).layout?.x).toBe(40)
    expect(storedRow(kit, 'project_items', card.id)?.content_updated_at).toBe(before.content_updated_at)
    expect([summaryRequests, shareNotices]).toEqual([[], []])

    await api.updateProjectItem(card.id, { title: 'renamed' })
    expect([summaryRequests, shareNotices]).toEqual([[folder.id], [`${card.uid}:renamed`]])
  })

  it('moving a card takes its whole dependency component along', async () => {
    const from = await api.createProject({ name: 'From' })
    const to = await api.createProject({ name: 'To' })
    const a = await api.createProjectItem(from.id, { title: 'a' })
    const b = await api.createProjectItem(from.id, { title: 'b' })
    const alone = await api.createProjectItem(from.id, { title: 'alone' })
    await api.addProjectDep(a.id, b.id)
    summaryRequests = []

    expect(await api.moveProjectItems(to.id, [b.id])).toEqual({ moved_ids: [a.id, b.id], count: 2 })
    expect(notesFiles()).toEqual([
      `notes/From.${from.uid}/_folder.md`,
      `notes/From.${from.uid}/alone.${alone.uid}.md`,
      `notes/To.${to.uid}/_folder.md`,
      `notes/To.${to.uid}/a.${a.uid}.md`,
      `notes/To.${to.uid}/b.${b.uid}.md`,
    ])
    expect(summaryRequests).toEqual([from.id, to.id])
    await expect(api.moveProjectItems(to.id, [999])).rejects.toThrow('Item 999 not found')
  })

  it('deleting a card removes its files, writes its tombstone and rewrites the cards it pointed to', async () => {
    const one = await api.createProject({ name: 'One' })
    const two = await api.createProject({ name: 'Two' })
    const card = await api.createProjectItem(one.id, { title: 'gone' })
    const sibling = await api.createProjectItem(one.id, { title: 'sibling' })
    const far = await api.createProjectItem(two.id, { title: 'far' })
    await api.addProjectDep(sibling.id, card.id)
    await api.addCrossLink(card.id, far.id)
    await api.upsertCrossLinkPosition(one.id, far.id, 5, 6)
    const rel = relOf(card.uid)

    await api.deleteProjectItem(card.id)
    expect(storedRow(kit, 'project_items', card.id)).toBeUndefined()
    expect(kit.vault.readText(rel)).toBeNull()
    expect(parseTombstone(kit.vault.readText(tombstoneRel(card.uid))!)?.type).toBe('item')
    expect(itemFront(far.uid).xlinks).toBeUndefined()
    expect(itemFront(sibling.uid).deps).toBeUndefined()
    expect(kit.sql.database().prepare('SELECT COUNT(*) AS n FROM cross_link_positions').get()).toEqual({ n: 0 })
    expect(shareNotices).toContain(`cancel:${card.uid}`)
    await expect(api.deleteProjectItem(card.id)).rejects.toThrow(`Item ${card.id} not found`)
  })

  it('gives a folder board with its edges, cross links and the cards at their far ends', async () => {
    const here = await api.createProject({ name: 'Here' })
    const there = await api.createProject({ name: 'There' })
    const a = await api.createProjectItem(here.id, { title: 'a', sort_order: 2 })
    const b = await api.createProjectItem(here.id, { title: 'b', sort_order: 1 })
    const far = await api.createProjectItem(there.id, { kind: 'memo', title: 'far' })
    const dep = await api.addProjectDep(a.id, b.id)
    const link = await api.addCrossLink(far.id, a.id)
    await api.upsertCrossLinkPosition(here.id, far.id, 1, 2)
    await api.upsertCrossLinkPosition(here.id, far.id, 3, 4)

    const board = await api.getProjectItems(here.id)
    expect(board.items.map((item) => item.title)).toEqual(['b', 'a'])
    expect(board.deps).toEqual([dep])
    expect(board.cross_links).toEqual([link])
    expect(board.external_items).toEqual([
      { id: far.id, uid: far.uid, project_id: there.id, project_name: 'There', kind: 'memo', title: 'far', content: '', completed: false },
    ])
    expect(board.cross_positions).toEqual([{ item_id: far.id, pos_x: 3, pos_y: 4 }])
    expect(board.count).toBe(2)
  })
})

describe('creation times', () => {
  it('every new row and file takes its creation time from the page\'s clock, not the database\'s', async () => {
    // Far from the real now, so a time the database filled in shows.
    vi.useFakeTimers({ toFake: ['Date'], now: new Date(2021, 4, 6, 7, 8, 9) })
    const stamp = '2021-05-06 07:08:09'
    const folder = await api.createProject({ name: '시간' })
    const a = await api.createProjectItem(folder.id, { kind: 'memo', title: 'a' })
    const b = await api.createProjectItem(folder.id, { kind: 'memo', title: 'b' })
    const far = await api.createProjectItem((await api.createProject({ name: '다른' })).id, { kind: 'memo', title: 'c' })
    await api.addProjectDep(b.id, a.id)
    await api.addCrossLink(a.id, far.id)
    await api.saveItemSearchCards(a.id, [{ keyword: '검색' }])
    await insertAttachment({ id: 'att1', itemId: a.id, originalName: 'x.png', mime: 'image/png', sizeBytes: 1, width: 1, height: 1,
      displayPath: 'attachments/x.png', originalPath: null, displaySizeBytes: 1, displayWidth: 1, displayHeight: 1 })
    const created = ['projects', 'project_items', 'project_item_deps', 'cross_project_links', 'project_item_search_cards', 'attachments'].map(
      (table) => [table, kit.sql.database().prepare(`SELECT DISTINCT created_at FROM ${table} WHERE created_at <> ?`).all('') as unknown[]] as const,
    )
    expect(Object.fromEntries(created)).toEqual(Object.fromEntries(created.map(([table]) => [table, [{ created_at: stamp }]])))
    const folderFile = vaultFileList(kit).find((rel) => rel.startsWith('notes/시간.') && rel.endsWith('/_folder.md'))!
    expect(parseFolderFile(kit.vault.readText(folderFile) ?? '').created).toBe(msToRfc3339(new Date(2021, 4, 6, 7, 8, 9).getTime()))
  })
})

describe('edges and links', () => {
  it('dependency edges land in the target file and refuse self, foreign, cyclic and duplicate edges', async () => {
    const folder = await api.createProject({ name: 'F' })
    const other = await api.createProject({ name: 'G' })
    const a = await api.createProjectItem(folder.id, { title: 'a' })
    const b = await api.createProjectItem(folder.id, { title: 'b' })
    const g = await api.createProjectItem(other.id, { title: 'g' })
    expect(await api.addProjectDep(b.id, a.id)).toMatchObject({ from_item_id: a.id, to_item_id: b.id })
    expect(itemFront(b.uid).deps).toEqual([a.uid])

    const refusals: [number, number, string][] = [
      [a.id, a.id, 'An item cannot depend on itself'],
      [a.id, 999, 'Item not found'],
      [a.id, g.id, 'Items must belong to the same project'],
      [a.id, b.id, 'Dependency would create a cycle'],
      [b.id, a.id, 'Dependency already exists'],
    ]
    for (const [target, source, message] of refusals) await expect(api.addProjectDep(target, source)).rejects.toThrow(message)

    await api.removeProjectDep(b.id, a.id)
    expect(itemFront(b.uid).deps).toBeUndefined()
    await expect(api.removeProjectDep(b.id, a.id)).rejects.toThrow('Dependency not found')
  })

  it('cross-folder links land in the target file; removing one prunes positions left without a link', async () => {
    const one = await api.createProject({ name: 'One' })
    const two = await api.createProject({ name: 'Two' })
    const a = await api.createProjectItem(one.id, { title: 'a' })
    const a2 = await api.createProjectItem(one.id, { title: 'a2' })
    const b = await api.createProjectItem(two.id, { title: 'b' })
    await api.addCrossLink(a.id, b.id)
    expect(itemFront(b.uid).xlinks).toEqual([a.uid])
    const refusals: [number, number, string][] = [
      [a.id, a.id, '자기 자신과는 연결할 수 없습니다'],
      [a.id, 999, 'Item not found'],
      [a.id, a2.id, '같은 폴더의 카드는 일반 연결을 사용하세요'],
      [a.id, b.id, '이미 연결되어 있습니다'],
    ]
    for (const [source, target, message] of refusals) await expect(api.addCrossLink(source, target)).rejects.toThrow(message)

    await api.upsertCrossLinkPosition(one.id, b.id, 10, 10)
    await api.removeCrossLink(a.id, b.id)
    expect(itemFront(b.uid).xlinks).toBeUndefined()
    expect(kit.sql.database().prepare('SELECT COUNT(*) AS n FROM cross_link_positions').get()).toEqual({ n: 0 })
    await expect(api.removeCrossLink(a.id, b.id)).rejects.toThrow('연결을 찾을 수 없습니다')
  })
})

describe('search cards', () => {
  it('are appended, written to the side file and removed with the last one, leaving a search-card tombstone', async () => {
    const folder = await api.createProject({ name: 'F' })
    const card = await api.createProjectItem(folder.id, { title: 'c' })
    const saved = await api.saveItemSearchCards(card.id, [
      { keyword: 'k1', title: 'A &amp; B', sources: [{ title: '<b>T</b>', url: 'https://example.test/' }] },
      { keyword: 'k2' },
    ])
    expect(saved.count).toBe(2)
    expect(saved.cards[0]).toMatchObject({ title: 'A & B', sources: [{ title: 'T', url: 'https://example.test/' }] })
    expect((await api.getProjectItem(card.id)).search_card_count).toBe(2)
    const file = JSON.parse(kit.vault.readText(cardsRel(card.uid))!)
    expect(file.item).toBe(card.uid)
    expect(file.cards.map((c: { keyword: string }) => c.keyword)).toEqual(['k1', 'k2'])

    for (const { id } of saved.cards) await api.deleteItemSearchCard(card.id, id)
    expect(kit.vault.readText(cardsRel(card.uid))).toBeNull()
    expect(JSON.parse(kit.vault.readText(tombstoneRel(card.uid))!)).toMatchObject({ type: 'card' })
    await expect(api.deleteItemSearchCard(card.id, saved.cards[0].id)).rejects.toThrow(`Search card ${saved.cards[0].id} not found`)
    await expect(api.saveItemSearchCards(999, [])).rejects.toThrow('Item 999 not found')
  })
})

describe('hostile input', () => {
  const HOSTILE = {
    "title = 'owned', content": 'x',
    'content) VALUES (1); DROP TABLE projects; --': 'x',
    uid: 'ffffffffffffffff',
    id: 777,
    project_id: 1,
    summary_x: 'x',
    ['__proto__']: { polluted: true },
  }

  it('a patch member that is no known column changes nothing and never reaches SQL text', async () => {
    const one = await api.createProject({ name: 'One', ...HOSTILE } as object)
    const two = await api.createProject({ name: 'Two' })
    const card = await api.createProjectItem(two.id, { title: 'safe', ...HOSTILE } as object)
    expect(one.uid).not.toBe('ffffffffffffffff')
    expect(card).toMatchObject({ title: 'safe', project_id: two.id })
    const before = storedRow(kit, 'project_items', card.id)

    await api.updateProjectItem(card.id, HOSTILE as object)
    await api.updateProject(two.id, HOSTILE as object)
    expect(storedRow(kit, 'project_items', card.id)).toEqual(before)
    expect(storedRow(kit, 'projects', two.id)?.name).toBe('Two')

    await api.updateProjectItem(card.id, { ...HOSTILE, title: "x'); DELETE FROM project_items; --", content: { nested: 1 } } as object)
    const after = storedRow(kit, 'project_items', card.id)!
    expect(after).toMatchObject({ title: "x'); DELETE FROM project_items; --", content: '', uid: card.uid, project_id: two.id })
    expect(({} as Record<string, unknown>).polluted).toBeUndefined()
    const sqlTexts = kit.bridge.calls.filter((call) => call.cmd.startsWith('plugin:sql')).map((call) => String((call.payload as { query?: string }).query))
    expect(sqlTexts.filter((sql) => /owned|DROP|summary_x|DELETE FROM project_items;/.test(sql))).toEqual([])
  })
})

describe('write-through', () => {
  it('a failing file write is logged and the change stays in the database', async () => {
    const folder = await api.createProject({ name: 'F' })
    const card = await api.createProjectItem(folder.id, { title: 'before' })
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined)
    kit.bridge.handle('vault_write', () => {
      throw '파일 저장 실패: disk full'
    })
    await expect(api.updateProjectItem(card.id, { title: 'after' })).resolves.toMatchObject({ title: 'after' })
    expect(storedRow(kit, 'project_items', card.id)?.title).toBe('after')
    expect(warn).toHaveBeenCalledWith('[vault] write-through failed:', '파일 저장 실패: disk full')
  })

  it('batches position changes: ten moves within 300 ms write the file once', async () => {
    const folder = await api.createProject({ name: 'F' })
    const card = await api.createProjectItem(folder.id, { title: 'c' })
    const other = await api.createProject({ name: 'G' })
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    const writesBefore = vaultWrites().length
    for (let step = 1; step <= 10; step++) {
      expect(await api.updateProjectItemPositions(folder.id, [{ item_id: card.id, pos_x: step, pos_y: step * 2 }], step === 10)).toEqual({ updated: 1 })
      await vi.advanceTimersByTimeAsync(20)
    }
    expect(vaultWrites()).toHaveLength(writesBefore)
    await vi.advanceTimersByTimeAsync(QUEUE_DELAY_MS)
    await vi.waitFor(() => expect(itemFront(card.uid).layout).toEqual({ x: 10, y: 20, ux: 10, uy: 20 }), WAIT_LIMIT_MS)
    expect(vaultWrites()).toHaveLength(writesBefore + 1)
    // A card outside the folder keeps its position but still gets its file rewritten.
    expect(await api.updateProjectItemPositions(other.id, [{ item_id: card.id, pos_x: 0, pos_y: 0 }])).toEqual({ updated: 0 })
    await vi.advanceTimersByTimeAsync(QUEUE_DELAY_MS)
    await vi.waitFor(() => expect(vaultWrites()).toHaveLength(writesBefore + 2), WAIT_LIMIT_MS)
    expect(storedRow(kit, 'project_items', card.id)).toMatchObject({ pos_x: 10, user_pos_x: 10 })
  })
})

describe('forwarded services', () => {
  it('refuse while not connected, and pass their arguments on once provided', async () => {
    await expect(api.composeDailyReport('')).rejects.toThrow('일일업무보고 기능이 아직 연결되지 않았습니다')
    await expect(api.generateNoteTitle('text')).rejects.toBeInstanceOf(ServiceUnavailableError)
    await expect(api.queueItemReindex(1)).resolves.toBeUndefined()

    const seen: unknown[] = []
    const restore = [
      meetingSearch.provide({
        runMeetingSearch: async (...args) => {
          seen.push(args)
          return { cards: [], searched_keywords: [], error: null, errors: [] }
        },
        runMeetingSearchDetail: async (...args) => {
          seen.push(args)
          return { title: '', summary: '', sources: [], error: null }
        },
      }),
      workIntegrations.provide({ composeDailyReport: async () => ({ report: 'r', failures: [] }) }),
    ]
    await api.searchMeetingDetail({ keyword: 'k', query: 'q' })
    expect(await api.composeDailyReport('')).toEqual({ report: 'r', failures: [] })
    expect(seen).toEqual([['k', 'q']])
    restore.forEach((undo) => undo())
  })
})
