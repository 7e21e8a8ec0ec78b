import { describe, expect, it } from 'vitest'
import { useTestKit } from '../testing/testKit'
import { insertRow, pickInsertValues, pickUpdates, PROJECT_ITEMS, PROJECTS, updateRow } from './tables'

describe('pickUpdates', () => {
  it.each([
    ['keeps a null only for nullable columns', { title: null, due_date: null, pos_x: undefined }, { due_date: null }],
    ['drops members that are no input column', { uid: 'x', id: 3, project_id: 2, 'title = 1 --': 'x', title: 'ok' }, { title: 'ok' }],
    ['drops values that are not plain scalars', { title: { a: 1 }, content: ['x'], pos_x: Number.NaN, hidden: true }, { hidden: true }],
    ['keeps false, 0 and the empty text', { completed: false, sort_order: 0, content: '' }, { completed: false, sort_order: 0, content: '' }],
  ])('%s', (_name, patch, expected) => expect(pickUpdates(patch, PROJECT_ITEMS)).toEqual(expected))

  it('lets a folder patch clear its parent but not its name', () => {
    expect(pickUpdates({ parent_id: null, name: null, status: null }, PROJECTS)).toEqual({ parent_id: null })
  })

  it('takes a created_at only for new rows', () => {
    expect(pickInsertValues({ title: 't', created_at: '2025-01-01 00:00:00', due_date: null }, PROJECT_ITEMS)).toEqual({
      title: 't',
      created_at: '2025-01-01 00:00:00',
    })
    expect(pickUpdates({ created_at: '2025-01-01 00:00:00' }, PROJECT_ITEMS)).toEqual({})
  })
})

describe('generic statements', () => {
  const kit = useTestKit()

  it.each([PROJECTS, PROJECT_ITEMS])('list every column of $name and which of them hold text', (table) => {
    const declared = kit.sql.database().prepare(`PRAGMA table_info(${table.name})`).all() as { name: string; type: string }[]
    expect([...table.columns, 'id'].sort()).toEqual(declared.map((column) => column.name).sort())
    expect([...table.texts].sort()).toEqual(declared.filter((column) => column.type === 'TEXT').map((column) => column.name).sort())
  })

  it('write booleans as 1 and 0 and refuse a column outside the table list', async () => {
    const id = await insertRow(PROJECTS, { uid: '00000000000000ab', name: 'F', collapsed: true })
    expect(kit.sql.database().prepare('SELECT collapsed FROM projects WHERE id = ?').get(id)).toEqual({ collapsed: 1 })
    await updateRow(PROJECTS, id, { collapsed: false, name: 'G' })
    expect(kit.sql.database().prepare('SELECT name, collapsed FROM projects WHERE id = ?').get(id)).toEqual({ name: 'G', collapsed: 0 })
    await expect(updateRow(PROJECTS, id, { 'name = name; --': 'x' })).rejects.toBeInstanceOf(RangeError)
    await expect(insertRow(PROJECTS, { id: 5 })).rejects.toBeInstanceOf(RangeError)
    await expect(updateRow(PROJECTS, id, {})).rejects.toBeInstanceOf(RangeError)
  })
})
