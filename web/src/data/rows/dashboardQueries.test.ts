import { describe, expect, it } from 'vitest'
import { api } from '../api'
import { getDb } from '../db'
import { ensureInboxProject } from '../facade/inboxProject'
import { useTestKit } from '../testing/testKit'
import { parseFolderFile } from '../vaultFiles'
import { INBOX_PROJECT_UID } from '../vaultNames'
import { getFavoriteItems, getProjectItemsDeep, getRecentMemos, getRemainingTodos } from './dashboardQueries'

const kit = useTestKit()

describe('dashboard queries', () => {
  it('list open todos by due date with cards without one last, and the inbox as "할일"', async () => {
    const top = await api.createProject({ name: 'Work' })
    const sub = await api.createProject({ name: 'Plans', parent_id: top.id })
    const inbox = await ensureInboxProject()
    await api.createProjectItem(sub.id, { kind: 'todo', title: 'undated', content: '- [x] first\n  more\n- [ ] second' })
    await api.createProjectItem(sub.id, { kind: 'todo', title: 'next week', due_date: '2025-02-07' })
    await api.createProjectItem(inbox.id, { kind: 'todo', title: 'tomorrow', due_date: '2025-02-01', content: '- [ ] x' })
    await api.createProjectItem(sub.id, { kind: 'todo', title: 'done', completed: true })
    await api.createProjectItem(sub.id, { kind: 'memo', title: 'memo' })

    const todos = await getRemainingTodos()
    expect(todos.map((todo) => [todo.title, todo.project_path])).toEqual([
      ['tomorrow', '할일'],
      ['next week', 'Work/Plans'],
      ['undated', 'Work/Plans'],
    ])
    expect(todos[0]).toMatchObject({ project_name: '할일', first_item: '', checklist_items: [] })
    expect(todos[2]).toMatchObject({ first_item: 'first', checklist_items: [{ text: 'first', checked: true }, { text: 'second', checked: false }] })
    expect((await getRemainingTodos(1)).map((todo) => todo.title)).toEqual(['tomorrow'])
  })

  it('list favourites and recent memos newest first, hidden cards left out', async () => {
    const folder = await api.createProject({ name: 'F' })
    const old = await api.createProjectItem(folder.id, { kind: 'memo', title: 'old', favorite: true, content: 'x'.repeat(100) })
    await api.createProjectItem(folder.id, { kind: 'todo', title: 'todo', favorite: true, content: '- [ ] buy milk' })
    await api.createProjectItem(folder.id, { kind: 'memo', title: 'hidden', favorite: true, hidden: true })
    await (await getDb()).execute("UPDATE project_items SET updated_at = '2000-01-01 00:00:00' WHERE id = ?", [old.id])

    const favourites = await getFavoriteItems()
    expect(favourites.map((item) => [item.title, item.kind, item.first_item])).toEqual([['todo', 'todo', 'buy milk'], ['old', 'memo', '']])
    expect(favourites[1].snippet).toBe('x'.repeat(80) + '…')
    expect((await getRecentMemos()).map((memo) => memo.title)).toEqual(['old'])
  })

  it('give at most 120 visible cards below a folder and the count of all of them', async () => {
    const top = await api.createProject({ name: 'Top' })
    const sub = await api.createProject({ name: 'Sub', parent_id: top.id })
    const db = kit.sql.database()
    const insert = db.prepare('INSERT INTO project_items (project_id, uid, title, hidden) VALUES (?, ?, ?, ?)')
    db.transaction(() => {
      for (let i = 0; i < 200; i++) insert.run(i % 2 ? top.id : sub.id, i.toString(16).padStart(16, '0'), `c${i}`, 0)
      insert.run(sub.id, 'ffffffffffffff00', 'hidden', 1)
    })()
    const deep = await getProjectItemsDeep(top.id)
    expect([deep?.items.length, deep?.total]).toEqual([120, 200])
    expect(deep?.items.some((item) => item.title === 'hidden')).toBe(false)
    expect(deep?.items.find((item) => item.title === 'c198')?.project_path).toBe('Top/Sub')
    expect(await getProjectItemsDeep(999)).toBeNull()
  })
})

describe('inbox folder', () => {
  it('is created once, and an imported one without the system mark gets it and its file rewritten', async () => {
    const first = await ensureInboxProject()
    const second = await ensureInboxProject()
    expect(second.id).toBe(first.id)
    expect(first).toMatchObject({ uid: INBOX_PROJECT_UID, name: '할일', system: true })
    expect(kit.sql.database().prepare('SELECT COUNT(*) AS n FROM projects').get()).toEqual({ n: 1 })

    kit.sql.database().prepare('UPDATE projects SET system = 0').run()
    const rel = `notes/할일.${INBOX_PROJECT_UID}/_folder.md`
    await kit.vault.invoke('vault_write', { rel, content: `---\nid: "${INBOX_PROJECT_UID}"\ntitle: 할일\nstatus: active\n---` }, {})
    expect((await ensureInboxProject()).system).toBe(true)
    expect(parseFolderFile(kit.vault.readText(rel)!).system).toBe('inbox')
  })
})
