import { describe, expect, it } from 'vitest'
import type { ExternalItem, ItemObject } from '../../data/api'
import { makeItem } from '../testing/boardFixture'
import { memoLinkPlacement } from './memoLinkPlacement'

const card = (id: number, fields: Partial<ItemObject> = {}) => makeItem(id, { pos_x: 1000, pos_y: 300, ...fields })
const link = (from: number, to: number) => ({ from_item_id: from, to_item_id: to })

describe('memo link placement', () => {
  it('stacks memos linked one after another left of the card, 110 apart', () => {
    const target = card(1, { kind: 'todo' })
    const memos = [card(2), card(3), card(4)]
    const deps: ReturnType<typeof link>[] = []
    const places = memos.map((memo) => {
      const at = memoLinkPlacement(memo, target, { items: [target, ...memos], deps, crossLinks: [], externals: [] })
      deps.push(link(memo.id, target.id))
      return at
    })
    expect(places).toEqual([
      { x: 680, y: 300 },
      { x: 680, y: 410 },
      { x: 680, y: 520 },
    ])
  })

  it.each([
    ['a card near the bottom keeps its memo on the canvas', card(1, { pos_y: 1950 }), card(2), [], { x: 680, y: 1910 }],
    ['a wide memo of this folder goes farther left', card(1), card(2, { card_w: 400 }), [], { x: 540, y: 300 }],
    ['a memo of another folder takes the default width', card(1), card(2, { project_id: 9, card_w: 400 }), [], { x: 680, y: 300 }],
    ['a card at the left edge puts it at 0', card(1, { pos_x: 100 }), card(2), [], { x: 0, y: 300 }],
    ['a tall linked memo and an external memo push it down', card(1), card(2), [card(5, { card_h: 200 })], { x: 680, y: 300 + 220 + 110 }],
  ])('%s', (_name, target, memo, others, place) => {
    const externals = [{ id: 50, kind: 'memo' }, { id: 51, kind: 'todo' }] as ExternalItem[]
    const deps = others.map((other) => link(other.id, target.id))
    const crossLinks = others.length > 0 ? [link(target.id, 50), link(51, target.id)] : []
    expect(memoLinkPlacement(memo, target, { items: [target, memo, ...others], deps, crossLinks, externals })).toEqual(place)
  })

  it('gives no place for a card without a board position', () => {
    expect(memoLinkPlacement(card(2), card(1, { pos_y: null }), { items: [], deps: [], crossLinks: [], externals: [] })).toBeNull()
  })
})
