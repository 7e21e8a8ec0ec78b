/// Folder lists for tests, written as outlines: two spaces of indent per level, a leading "-" marks
/// an inactive folder. Ids count from 1 in outline order; sort orders from 0 among siblings.
import type { TreeFolder } from '../folderTree'

export function outline(text: string): TreeFolder[] {
  const list: TreeFolder[] = []
  const parents: number[] = []
  const order = new Map<number | null, number>()
  for (const line of text.trim().split('\n')) {
    const depth = (line.length - line.trimStart().length) / 2
    const name = line.trim().replace(/^-/, '')
    const parent = depth > 0 ? parents[depth - 1] : null
    const sort = order.get(parent) ?? 0
    order.set(parent, sort + 1)
    const status = line.trim().startsWith('-') ? 'done' : 'active'
    const made: TreeFolder = { id: list.length + 1, name, parent_id: parent, status, sort_order: sort, collapsed: false, item_count: 0 }
    parents[depth] = made.id
    list.push(made)
  }
  return list
}

export const byName = <F extends TreeFolder>(list: readonly F[], name: string): F => {
  const found = list.find((folder) => folder.name === name)
  if (!found) throw new RangeError(`No folder ${name} in the outline`)
  return found
}

export const names = (list: readonly { name: string }[]): string => list.map((folder) => folder.name).join(' ')

/// The ids of the named folders of the list.
export const idsOf = (list: readonly TreeFolder[], ...wanted: string[]): Set<number> => new Set(wanted.map((name) => byName(list, name).id))

/// Two nested folders, a sibling with a child, and an inactive folder holding one.
export const SAMPLE_OUTLINE = `
A
  A1
    A1a
  A2
B
  B1
-Done
  C
`
