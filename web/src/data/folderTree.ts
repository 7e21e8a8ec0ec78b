/// The folder tree of the sidebar: its shape, the order the arrow keys walk, and where a dragged
/// folder lands. Pure functions over the folder list; the sidebar applies their answers.
import type { ProjectObject } from './api'

/// The fields of a folder the tree needs.
export type TreeFolder = Pick<ProjectObject, 'id' | 'name' | 'parent_id' | 'status' | 'sort_order' | 'collapsed' | 'item_count'>

/// The folders as the sidebar nests them.
export interface FolderTree<F extends TreeFolder> {
  /// Active folders without an active parent, in list order.
  roots: F[]
  /// Active children of each active folder, in list order.
  children: Map<number, F[]>
  /// Done and archived folders, shown flat after the tree.
  inactive: F[]
}

/// Done and archived folders leave the tree.
export const isActive = (folder: TreeFolder): boolean => folder.status === 'active'

/// Nests the active folders under their active parents; a folder whose parent is inactive or missing
/// becomes a root.
export function buildFolderTree<F extends TreeFolder>(folders: readonly F[]): FolderTree<F> {
  const activeIds = new Set(folders.filter(isActive).map((folder) => folder.id))
  const roots: F[] = []
  const children = new Map<number, F[]>()
  const inactive: F[] = []
  for (const folder of folders) {
    if (!isActive(folder)) {
      inactive.push(folder)
    } else if (folder.parent_id !== null && activeIds.has(folder.parent_id)) {
      const list = children.get(folder.parent_id)
      if (list) list.push(folder)
      else children.set(folder.parent_id, [folder])
    } else {
      roots.push(folder)
    }
  }
  return { roots, children, inactive }
}

/// The tree in pre-order, entering only folders that are not collapsed, then the inactive folders.
export function visibleOrder<F extends TreeFolder>(tree: FolderTree<F>, collapsed: ReadonlySet<number>): F[] {
  const order: F[] = []
  const visit = (list: readonly F[]) => {
    for (const folder of list) {
      order.push(folder)
      const kids = tree.children.get(folder.id)
      if (kids && !collapsed.has(folder.id)) visit(kids)
    }
  }
  visit(tree.roots)
  return order.concat(tree.inactive)
}

/// True when the row is the dragged folder or lies below it: such rows never accept the drop.
export function isSelfOrDescendant(folders: readonly TreeFolder[], rowId: number, draggedId: number): boolean {
  const parents = new Map(folders.map((folder) => [folder.id, folder.parent_id]))
  const seen = new Set<number>()
  let id: number | null | undefined = rowId
  while (id !== null && id !== undefined && !seen.has(id)) {
    if (id === draggedId) return true
    seen.add(id)
    id = parents.get(id)
  }
  return false
}

/// The list in display order after a local change: by sort order, then id.
export function sortFolders<F extends TreeFolder>(folders: readonly F[]): F[] {
  return [...folders].sort((a, b) => a.sort_order - b.sort_order || a.id - b.id)
}

/// One folder's change for the facade.
export interface FolderUpdate {
  id: number
  patch: { sort_order?: number; parent_id?: number | null }
}

export interface Placement<F extends TreeFolder> {
  /// The folder list with the new orders and parent, sorted.
  folders: F[]
  /// The facade updates, in sibling order: only changed orders, plus the parent of the moved folder.
  updates: FolderUpdate[]
}

/// Puts the dragged folder among the children of parentId (null for the roots), before or after the
/// reference row, or first or last when there is none; siblings are renumbered from 0.
export function placeAmongSiblings<F extends TreeFolder>(
  folders: readonly F[],
  draggedId: number,
  parentId: number | null,
  referenceId: number | null,
  where: 'before' | 'after',
): Placement<F> {
  const dragged = folders.find((folder) => folder.id === draggedId)
  if (!dragged) throw new RangeError(`Folder ${draggedId} is not in the list`)
  const tree = buildFolderTree(folders)
  const siblings = (parentId === null ? tree.roots : tree.children.get(parentId) ?? []).filter((f) => f.id !== draggedId)
  let index = where === 'before' ? 0 : siblings.length
  if (referenceId !== null) {
    const at = siblings.findIndex((folder) => folder.id === referenceId)
    if (at >= 0) index = where === 'before' ? at : at + 1
  }
  return renumberSiblings(folders, [...siblings.slice(0, index), dragged, ...siblings.slice(index)], draggedId, parentId)
}

/// Gives the siblings, in their new order under parentId, the orders 0, 1, 2 ...; the updates name
/// only the changed orders, plus the parent of the moved folder when it changed.
export function renumberSiblings<F extends TreeFolder>(
  folders: readonly F[],
  ordered: readonly F[],
  draggedId: number,
  parentId: number | null,
): Placement<F> {
  const dragged = folders.find((folder) => folder.id === draggedId)
  if (!dragged) throw new RangeError(`Folder ${draggedId} is not in the list`)
  const parentChanged = dragged.parent_id !== parentId
  const updates: FolderUpdate[] = []
  const changed = new Map<number, F>()
  ordered.forEach((folder, order) => {
    const moved = folder.id === draggedId
    if (folder.sort_order === order && !(moved && parentChanged)) return
    const patch: FolderUpdate['patch'] = {}
    if (folder.sort_order !== order) patch.sort_order = order
    if (moved && parentChanged) patch.parent_id = parentId
    updates.push({ id: folder.id, patch })
    changed.set(folder.id, { ...folder, ...patch })
  })
  return { folders: sortFolders(folders.map((folder) => changed.get(folder.id) ?? folder)), updates }
}

/// The update that makes the dragged folder the target's last child.
export function nestUnder(folders: readonly TreeFolder[], draggedId: number, targetId: number): FolderUpdate {
  const orders = folders
    .filter((folder) => folder.parent_id === targetId && folder.id !== draggedId)
    .map((folder) => folder.sort_order)
  const sortOrder = orders.length > 0 ? Math.max(...orders) + 1 : 0
  return { id: draggedId, patch: { parent_id: targetId, sort_order: sortOrder } }
}
