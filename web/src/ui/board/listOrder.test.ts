// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest'
import type { ItemObject } from '../../data/api'
import { makeItem } from '../testing/boardFixture'
import { FS_EDITOR_MIN, FS_GAP, FS_MARGIN, SEARCH_GAP, STACK_SEARCH_W, STACK_SORT_KEY } from './boardConstants'
import { clampFileListWidth, readStoredFileListWidth } from './fileListWidth'
import { listLayout, listSide } from './listLayout'
import { listOrder, readListSort, sortListItems, type FrozenOrder } from './listOrder'

const card = (id: number, fields: Partial<ItemObject> = {}) => makeItem(id, { title: '', created_at: null, updated_at: null, ...fields })
const ids = (items: ItemObject[]) => items.map((item) => item.id).join(' ')

beforeEach(() => localStorage.clear())

describe('sorting the list', () => {
  // Two stored forms of the same day: the older one in the T form, which sorts after a space as text.
  const items = [
    card(1, { title: '나무', created_at: '2026-03-18T09:00:00.000000', updated_at: '2026-03-18T09:00:00.000000' }),
    card(2, { title: '가방', created_at: '2026-03-18 10:00:00', updated_at: null }),
    card(3, { title: 'banana', created_at: '2026-03-17 23:59:59', updated_at: '2026-03-18 11:30:00' }),
    card(4, { title: '가방', created_at: '2026-03-18 10:00:00', updated_at: '2026-03-18T10:00:00.000000' }),
    card(5, { title: '다리', created_at: null, updated_at: null }),
  ]
  it.each([
    ['created', '4 2 1 3 5'],
    ['updated', '3 4 2 1 5'],
    ['title', '4 2 1 5 3'],
  ] as const)('by %s', (sort, expected) => expect(ids(sortListItems(items, sort))).toBe(expected))

  it.each([
    [null, 'created'],
    ['abc', 'created'],
    ['updated', 'updated'],
    ['title', 'title'],
  ])('stored sort %j reads as %s', (stored, sort) => {
    if (stored !== null) localStorage.setItem(STACK_SORT_KEY, stored)
    expect(readListSort()).toBe(sort)
  })
})

describe('the frozen order', () => {
  const a = card(1, { created_at: '2026-03-01 09:00:00', updated_at: '2026-03-01 09:00:00' })
  const b = card(2, { created_at: '2026-03-02 09:00:00', updated_at: '2026-03-02 09:00:00' })
  const c = card(3, { created_at: '2026-03-03 09:00:00', updated_at: '2026-03-03 09:00:00' })
  const typedInA = { ...a, updated_at: '2026-03-20T12:00:00.000000' }
  const fresh = card(9, { created_at: '2026-03-20 12:00:00' })
  const frozen = (sort: FrozenOrder['sort'], order: number[]): FrozenOrder => ({ sort, ids: order })

  it.each([
    ['no editor open: sorted', [typedInA, b, c], 'updated', false, frozen('updated', [3, 2, 1]), '1 3 2'],
    ['an editor open: typing moves nothing', [typedInA, b, c], 'updated', true, frozen('updated', [3, 2, 1]), '3 2 1'],
    ['a new card comes first', [a, b, c, fresh], 'created', true, frozen('created', [3, 2, 1]), '9 3 2 1'],
    ['a deleted card is skipped', [a, c], 'created', true, frozen('created', [3, 2, 1]), '3 1'],
    ['a changed sort sorts again', [typedInA, b, c], 'title', true, frozen('updated', [3, 2, 1]), '3 2 1'],
    ['nothing frozen yet: sorted', [typedInA, b, c], 'created', true, null, '3 2 1'],
  ] as const)('%s', (_name, items, sort, editorsOpen, before, expected) => {
    const { order, frozen: after } = listOrder(items, sort, editorsOpen, before)
    expect(ids(order)).toBe(expected)
    expect(after).toEqual({ sort, ids: order.map((item) => item.id) })
  })
})

describe('file list width', () => {
  it('shows a stored 1000 as 480 and gives a memo with its panel at most 186 of a 900 wide board', () => {
    localStorage.setItem('task_file_list_width', '1000')
    const stored = readStoredFileListWidth()!
    expect(clampFileListWidth(stored)).toBe(480)
    const layout = listLayout({
      view: { clientWidth: 900, clientHeight: 700, scrollLeft: 0, scrollTop: 0 },
      topLine: 58,
      side: listSide(false, STACK_SEARCH_W),
      preferredListWidth: stored,
    })
    expect(layout.listWidth).toBe(900 - 2 * FS_MARGIN - FS_GAP - FS_EDITOR_MIN - SEARCH_GAP - STACK_SEARCH_W)
    expect(layout.listWidth).toBe(186)
    expect(layout.editor).toEqual({ x: 10 + 186 + 8, y: 58, w: FS_EDITOR_MIN, h: 700 - 58 - 10 })
    expect(layout.panelLeft).toBe(204 + FS_EDITOR_MIN + SEARCH_GAP)
  })

  it('grows back to the preference when room returns, and a todo has no panel beside it', () => {
    const wide = listLayout({ view: { clientWidth: 1600, clientHeight: 300, scrollLeft: 0, scrollTop: 0 }, topLine: 150, side: listSide(true, STACK_SEARCH_W), preferredListWidth: 300 })
    expect(wide.listWidth).toBe(300)
    expect(wide.editor.w).toBe(1600 - 318 - 10)
    expect(wide.editor.h).toBe(200)
  })
})
