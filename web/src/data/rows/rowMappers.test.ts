import { describe, expect, it } from 'vitest'
import { mapCardRow, mapItemRow, mapProjectRow } from './rowMappers'

describe('row mappers', () => {
  it.each([
    ['not JSON', 'not json', []],
    ['a JSON object', '{"title":"x"}', []],
    ['a list with a non-object', '[1, {"title":"A &amp; B","url":"u","extra":2}]', [{ title: 'A & B', url: 'u', extra: 2 }]],
  ])('search-card sources from %s', (_name, sources, expected) => {
    expect(mapCardRow({ id: 1, item_id: 2, keyword: 'k', title: '<b>T</b> &lt;1&gt;', summary: null, query: 'q', sources }).sources).toEqual(expected)
  })

  it('cleans search-card texts and fills defaults of folders and cards', () => {
    expect(mapCardRow({ id: 1, item_id: 2, title: '<b>T</b> &lt;1&gt;', sources: '[]' })).toEqual({
      id: 1, item_id: 2, keyword: '', title: 'T <1>', summary: '', query: '', sources: [], created_at: null,
    })
    expect(mapProjectRow({ id: 1, collapsed: 1, system: 0 })).toMatchObject({ uid: '', name: '', status: 'active', sort_order: 0,
      collapsed: true, system: false, item_count: 0, parent_id: null })
    const card = mapItemRow({ id: 1, project_id: 2, completed: 1, pos_x: 0, summary: 's', content_updated_at: 'x' })
    expect(card).toMatchObject({ kind: 'todo', title: '', completed: true, pos_x: 0, pos_y: null, search_card_count: 0 })
    expect(card).not.toHaveProperty('summary')
    expect(card).not.toHaveProperty('content_updated_at')
  })
})
