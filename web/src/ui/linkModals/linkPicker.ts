/// What the card pickers show: the folder tree on the left, and which cards of a folder may be linked.
import type { DepObject, ItemObject, ProjectObject } from '../../data/api'
import { stripImageMarkdown } from '../../data/search/imageMarkdown'

export type PickerFolder = Pick<ProjectObject, 'id' | 'name' | 'parent_id' | 'status' | 'item_count'>

export interface FolderRow<F extends PickerFolder = PickerFolder> {
  folder: F
  depth: number
}

type Link = Pick<DepObject, 'from_item_id' | 'to_item_id'>

/// Active folders other than `exclude`, depth-first in list order; a folder whose parent is not
/// among them stands as a root (so the excluded folder's children become roots).
export function folderRows<F extends PickerFolder>(folders: readonly F[], exclude: number | null = null): FolderRow<F>[] {
  const shown = folders.filter((folder) => folder.status === 'active' && folder.id !== exclude)
  const ids = new Set(shown.map((folder) => folder.id))
  const children = new Map<number | null, F[]>()
  for (const folder of shown) {
    const parent = folder.parent_id !== null && ids.has(folder.parent_id) ? folder.parent_id : null
    children.set(parent, [...(children.get(parent) ?? []), folder])
  }
  const rows: FolderRow<F>[] = []
  const visit = (parent: number | null, depth: number) => {
    for (const folder of children.get(parent) ?? []) {
      rows.push({ folder, depth })
      visit(folder.id, depth + 1)
    }
  }
  visit(null, 0)
  return rows
}

/// The first non-blank line of a card's content, images left out.
export function cardSnippet(content: string): string {
  return (
    stripImageMarkdown(content)
      .split('\n')
      .map((line) => line.trim())
      .find(Boolean) ?? ''
  )
}

/// The cards joined to `from` by any of the links, in either direction.
export function linkedIds(from: number, ...linkLists: readonly (readonly Link[])[]): Set<number> {
  const ids = new Set<number>()
  for (const links of linkLists) {
    for (const link of links) {
      if (link.from_item_id === from) ids.add(link.to_item_id)
      if (link.to_item_id === from) ids.add(link.from_item_id)
    }
  }
  return ids
}

/// Cards a cross link may reach: shown ones not linked yet.
export const crossLinkable = (items: readonly ItemObject[], linked: ReadonlySet<number>) =>
  items.filter((item) => !item.hidden && !linked.has(item.id))

/// Memos a memo link may bring: shown memos other than the asking card, not linked yet.
export const memoLinkable = (items: readonly ItemObject[], from: number, linked: ReadonlySet<number>) =>
  items.filter((item) => item.kind === 'memo' && !item.hidden && item.id !== from && !linked.has(item.id))
