import { describe, expect, it } from 'vitest'
import type { TreeFolder } from '../data/folderTree'
import { byName, outline } from '../data/testing/folderOutline'
import { dropTargetAt, flattenProjectTree, planFolderDrop, type DropTarget, type RowBox } from './folderTreeRows'

const TREE = `
A
  A1
    A1a
  A2
B
-Old
  Orphan
    OrphanKid
C
`

// Rows as "name@depth", so one string shows order, visibility and indent.
const rowsText = (list: TreeFolder[], collapsed: string[]) =>
  flattenProjectTree(list, new Set(collapsed.map((name) => byName(list, name).id)))
    .map((row) => `${row.project.name}@${row.depth}`)
    .join(' ')

describe('phone folder tree rows', () => {
  it.each([
    ['everything open', [], 'A@0 A1@1 A1a@2 A2@1 B@0 C@0 Orphan@0 OrphanKid@0'],
    ['a collapsed child hides its subtree only', ['A1'], 'A@0 A1@1 A2@1 B@0 C@0 Orphan@0 OrphanKid@0'],
    ['a collapsed root hides every level below', ['A'], 'A@0 B@0 C@0 Orphan@0 OrphanKid@0'],
  ])('%s', (_, collapsed, expected) => expect(rowsText(outline(TREE), collapsed)).toBe(expected))

  it('lists folders caught in a parent loop at depth 0 instead of losing them', () => {
    const list = outline('X\nY')
    list[0].parent_id = 2
    list[1].parent_id = 1
    expect(rowsText(list, [])).toBe('X@0 Y@0')
  })
})

// Rows 40 px high from y 0, each given as [name, parent name or null].
function boxes(list: TreeFolder[], rows: [string, string | null][]): RowBox[] {
  return rows.map(([name, parent], index) => ({
    id: byName(list, name).id,
    parentId: parent === null ? null : byName(list, parent).id,
    top: index * 40,
    bottom: index * 40 + 40,
  }))
}

describe('drop target under the finger', () => {
  const list = outline(TREE)
  // As during a drag of A2: every parent but A (its ancestor) folded.
  const rows = boxes(list, [['A', null], ['A1', 'A'], ['B', null], ['C', null]])
  const target = (parent: string | null, before: string | null, nest: string | null = null): DropTarget => ({
    parentKey: parent === null ? null : byName(list, parent).id,
    beforeId: before === null ? null : byName(list, before).id,
    nestId: nest === null ? null : byName(list, nest).id,
  })

  it.each([
    ['above every row', -5, target(null, 'A')],
    ['top quarter of A1: before it, in A', 45, target('A', 'A1')],
    ['middle half of A1: into it', 60, target('A1', null, 'A1')],
    ['bottom quarter of A1: A has no later visible child, so its end', 75, target('A', null)],
    ['bottom quarter of B: before the next root', 115, target(null, 'C')],
    ['exactly on B and A1 border belongs to B', 80, target(null, 'B')],
    ['below every row: the end of the roots', 400, target(null, null)],
  ])('%s', (_, y, expected) => expect(dropTargetAt(rows, y)).toEqual(expected))
})

const FIVE = `
P
Q
R
S
T
`

describe('applying a drop', () => {
  const calls = (list: TreeFolder[], target: DropTarget, dragged: string) =>
    planFolderDrop(list, byName(list, dragged).id, target)?.updates.map(
      (update) => `${list.find((folder) => folder.id === update.id)!.name}${JSON.stringify(update.patch)}`,
    ) ?? null

  it('moving the third of five to the front writes only the folders whose order changed', () => {
    const list = outline(FIVE)
    // S stored at 7 keeps needing a write, T at 4 does not.
    byName(list, 'S').sort_order = 7
    const front = { parentKey: null, beforeId: byName(list, 'P').id, nestId: null }
    expect(calls(list, front, 'R')).toEqual(['R{"sort_order":0}', 'P{"sort_order":1}', 'Q{"sort_order":2}', 'S{"sort_order":3}'])
    expect(planFolderDrop(list, byName(list, 'R').id, front)!.folders.map((folder) => folder.name).join('')).toBe('RPQST')
  })

  it.each([
    ['before its own next sibling', 'S'],
    ['before itself', 'R'],
  ])('dropping a folder where it already was calls nothing (%s)', (_, before) => {
    const list = outline(FIVE)
    expect(calls(list, { parentKey: null, beforeId: byName(list, before).id, nestId: null }, 'R')).toBeNull()
  })

  it('moving into another parent names the parent for the moved folder, whose stored order already fits', () => {
    const list = outline(TREE)
    const target = { parentKey: byName(list, 'A').id, beforeId: byName(list, 'A2').id, nestId: null }
    expect(calls(list, target, 'B')).toEqual(['B{"parent_id":1}', 'A2{"sort_order":2}'])
  })

  it.each([
    ['after the last child', 'B', 'A', 2],
    ['into a folder without children', 'C', 'B', 0],
    ['not counting the dragged folder among the children', 'A2', 'A', 1],
  ])('nests %s: %s into %s at order %i', (_, dragged, into, order) => {
    const list = outline(TREE)
    const id = byName(list, into).id
    expect(calls(list, { parentKey: id, beforeId: null, nestId: id }, dragged)).toEqual([`${dragged}{"parent_id":${id},"sort_order":${order}}`])
  })
})
