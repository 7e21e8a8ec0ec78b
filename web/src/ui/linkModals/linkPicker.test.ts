import { describe, expect, it } from 'vitest'
import type { ItemObject } from '../../data/api'
import { makeItem } from '../testing/boardFixture'
import { cardSnippet, folderRows, linkedIds, memoLinkable, crossLinkable, type PickerFolder } from './linkPicker'

const folder = (id: number, parent: number | null, status = 'active'): PickerFolder => ({ id, name: `f${id}`, parent_id: parent, status, item_count: 0 })
const item = (id: number, fields: Partial<ItemObject> = {}) => makeItem(id, fields)
const link = (from: number, to: number) => ({ from_item_id: from, to_item_id: to })

describe('folder rows', () => {
  it('walks active folders depth-first; the left-out folder\'s children become roots', () => {
    const folders = [folder(1, null), folder(2, 1), folder(3, 2), folder(4, null), folder(5, 4, 'archived'), folder(6, 5)]
    const rows = (exclude: number | null) => folderRows(folders, exclude).map((row) => `${'-'.repeat(row.depth)}${row.folder.id}`)
    expect(rows(null)).toEqual(['1', '-2', '--3', '4', '6'])
    expect(rows(1)).toEqual(['2', '-3', '4', '6'])
  })
})

describe('eligible cards', () => {
  const items = [item(1), item(2, { kind: 'todo' }), item(3, { hidden: true }), item(4), item(5), item(6)]
  const linked = linkedIds(1, [link(4, 1)], [link(1, 5)])

  it('counts links in either direction', () => expect([...linked].sort()).toEqual([4, 5]))

  it('cross links offer every shown card not linked yet', () => {
    expect(crossLinkable(items, linkedIds(1, [link(1, 5), link(6, 1)])).map((card) => card.id)).toEqual([1, 2, 4])
  })

  it('memo links never offer the asking card, todos, hidden or linked cards', () => {
    expect(memoLinkable(items, 1, linked).map((card) => card.id)).toEqual([6])
  })
})

describe('card snippet', () => {
  it.each([
    ['\n\n  첫 줄  \n둘째', '첫 줄'],
    ['![사진](/attachments/2024-05/0123456789abcdef.png)\n\n설명', '설명'],
    ['', ''],
  ])('of %j', (content, snippet) => expect(cardSnippet(content)).toBe(snippet))
})
