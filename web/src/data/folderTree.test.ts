import { describe, expect, it } from 'vitest'
import { buildFolderTree, isSelfOrDescendant, nestUnder, placeAmongSiblings, visibleOrder, type TreeFolder } from './folderTree'
import { byName, idsOf, names, outline, SAMPLE_OUTLINE as SAMPLE } from './testing/folderOutline'

let nextId = 1000
function folder(name: string, fields: Partial<TreeFolder> = {}): TreeFolder {
  return { id: nextId++, name, parent_id: null, status: 'active', sort_order: 0, collapsed: false, item_count: 0, ...fields }
}


describe('folder tree', () => {
  it('makes a folder under an inactive parent a root and lists inactive folders apart', () => {
    const tree = buildFolderTree(outline(SAMPLE))
    expect(names(tree.roots)).toBe('A B C')
    expect(names(tree.inactive)).toBe('Done')
    expect(names(tree.children.get(tree.roots[0].id)!)).toBe('A1 A2')
  })

  it.each([
    ['everything expanded', [], 'A A1 A1a A2 B B1 C Done'],
    ['a collapsed folder hides its subtree', ['A1'], 'A A1 A2 B B1 C Done'],
    ['collapsed roots', ['A', 'B'], 'A B C Done'],
  ])('visible order: %s', (_, collapsed, expected) => {
    const list = outline(SAMPLE)
    expect(names(visibleOrder(buildFolderTree(list), idsOf(list, ...collapsed)))).toBe(expected)
  })

  it('finds the dragged folder and its descendants, and survives a parent loop', () => {
    const list = outline(SAMPLE)
    const a = byName(list, 'A').id
    expect(['A', 'A1', 'A1a', 'A2', 'B'].map((name) => isSelfOrDescendant(list, byName(list, name).id, a))).toEqual([true, true, true, true, false])
    const loop = [folder('x', { id: 900, parent_id: 901 }), folder('y', { id: 901, parent_id: 900 })]
    expect(isSelfOrDescendant(loop, 900, 5)).toBe(false)
  })
})

const ROOTS_AND_CHILDREN = `
A
  A1
    A1a
  A2
B
  B1
`

describe('placing a dragged folder', () => {
  const calls = (list: TreeFolder[], updates: { id: number; patch: object }[]) =>
    updates.map((u) => `${list.find((f) => f.id === u.id)!.name}${JSON.stringify(u.patch)}`)

  it.each([
    ['to the front of the roots', 'B', null, 'A', 'before', ['B{"sort_order":0}', 'A{"sort_order":1}']],
    ['after the last root', 'A', null, 'B', 'after', ['B{"sort_order":0}', 'A{"sort_order":1}']],
    ['into another parent, first', 'B', 'A', null, 'before', ['B{"sort_order":0,"parent_id":1}', 'A1{"sort_order":1}', 'A2{"sort_order":2}']],
    ['between children', 'A1a', 'A', 'A1', 'after', ['A1a{"sort_order":1,"parent_id":1}', 'A2{"sort_order":2}']],
    ['out to the roots', 'A1', null, 'A', 'after', ['A1{"sort_order":1,"parent_id":null}', 'B{"sort_order":2}']],
  ] as const)('%s', (_, dragged, parent, reference, where, expectedCalls) => {
    const list = outline(ROOTS_AND_CHILDREN)
    const placement = placeAmongSiblings(
      list,
      byName(list, dragged).id,
      parent === null ? null : byName(list, parent).id,
      reference === null ? null : byName(list, reference).id,
      where,
    )
    expect(calls(list, placement.updates)).toEqual(expectedCalls)
    // The local list is re-sorted by order, then id.
    const sorted = placement.folders
    for (let i = 1; i < sorted.length; i++) {
      const [a, b] = [sorted[i - 1], sorted[i]]
      expect(a.sort_order < b.sort_order || (a.sort_order === b.sort_order && a.id < b.id)).toBe(true)
    }
  })

  it('writes only the orders that changed when a folder is dropped where it was', () => {
    const list = outline(ROOTS_AND_CHILDREN)
    expect(placeAmongSiblings(list, byName(list, 'A').id, null, byName(list, 'B').id, 'before').updates).toEqual([])
  })

  it.each([
    ['a folder without children: order 0', 'B1', 'A1a', 0],
    ['after the last child', 'B', 'A', 2],
    ['ignoring the dragged folder among the children', 'A2', 'A', 1],
  ])('nests %s', (_, dragged, target, order) => {
    const list = outline(SAMPLE)
    const targetId = byName(list, target).id
    expect(nestUnder(list, byName(list, dragged).id, targetId).patch).toEqual({ parent_id: targetId, sort_order: order })
  })
})
