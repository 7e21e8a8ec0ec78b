/// The phone's folder tree: its visible rows, where a dragged folder would land under the finger,
/// and what landing there changes. Pure functions; the folder screen applies their answers.
import { isActive, nestUnder, renumberSiblings, sortFolders, type Placement, type TreeFolder } from '../data/folderTree'

export interface TreeRow<F extends TreeFolder> {
  project: F
  /// 0 for roots.
  depth: number
}

/// The visible rows in tree order: active folders only, nothing below a collapsed folder; active
/// folders the walk from the roots never reaches (under a missing or inactive parent) follow at depth 0.
export function flattenProjectTree<F extends TreeFolder>(folders: readonly F[], collapsed: ReadonlySet<number>): TreeRow<F>[] {
  const active = folders.filter(isActive)
  const groups = new Map<number | null, F[]>()
  for (const folder of active) {
    const group = groups.get(folder.parent_id)
    if (group) group.push(folder)
    else groups.set(folder.parent_id, [folder])
  }
  const rows: TreeRow<F>[] = []
  const reached = new Set<number>()
  const walk = (parentId: number | null, depth: number, hidden: boolean) => {
    for (const folder of groups.get(parentId) ?? []) {
      if (reached.has(folder.id)) continue
      reached.add(folder.id)
      if (!hidden) rows.push({ project: folder, depth })
      walk(folder.id, depth + 1, hidden || collapsed.has(folder.id))
    }
  }
  walk(null, 0, false)
  for (const folder of active) if (!reached.has(folder.id)) rows.push({ project: folder, depth: 0 })
  return rows
}

/// Where a dragged folder goes: among the children of `parentKey` (null: the roots) before
/// `beforeId` (null: at the end), or into `nestId` as its last child.
export interface DropTarget {
  parentKey: number | null
  beforeId: number | null
  nestId: number | null
}

/// A visible row as the drag sees it: its folder, that folder's parent and its box on screen.
export interface RowBox {
  id: number
  parentId: number | null
  top: number
  bottom: number
}

export const sameTarget = (a: DropTarget | null, b: DropTarget | null): boolean =>
  a === b || (a !== null && b !== null && a.parentKey === b.parentKey && a.beforeId === b.beforeId && a.nestId === b.nestId)

/// The target under the pointer's y over the visible rows other than the dragged one, in screen
/// order: the top quarter of a row inserts before it, the bottom quarter after it, the middle half
/// nests into it; below every row is the end of the roots.
export function dropTargetAt(rows: readonly RowBox[], y: number): DropTarget {
  const index = rows.findIndex((row) => row.bottom > y)
  if (index === -1) return { parentKey: null, beforeId: null, nestId: null }
  const row = rows[index]
  const quarter = (row.bottom - row.top) / 4
  if (y < row.top + quarter) return { parentKey: row.parentId, beforeId: row.id, nestId: null }
  if (y >= row.bottom - quarter) {
    const next = rows.slice(index + 1).find((other) => other.parentId === row.parentId)
    return { parentKey: row.parentId, beforeId: next?.id ?? null, nestId: null }
  }
  return { parentKey: row.id, beforeId: null, nestId: row.id }
}

/// The active folders under the parent (null: those without a parent), in list order.
export function activeChildren<F extends TreeFolder>(folders: readonly F[], parentId: number | null): F[] {
  return folders.filter((folder) => isActive(folder) && folder.parent_id === parentId)
}

/// What dropping the folder on the target changes: the list as it will look (shown until the
/// reloaded one arrives) and the facade updates in order; null when nothing changes.
export function planFolderDrop<F extends TreeFolder>(folders: readonly F[], draggedId: number, target: DropTarget): Placement<F> | null {
  const dragged = folders.find((folder) => folder.id === draggedId)
  if (!dragged) return null
  if (target.nestId !== null) {
    const update = nestUnder(folders, draggedId, target.nestId)
    const moved = { ...dragged, ...update.patch }
    return { folders: sortFolders(folders.map((folder) => (folder.id === draggedId ? moved : folder))), updates: [update] }
  }
  const before = activeChildren(folders, dragged.parent_id)
  const siblings = activeChildren(folders, target.parentKey).filter((folder) => folder.id !== draggedId)
  const at = target.beforeId === null ? siblings.length : siblings.findIndex((folder) => folder.id === target.beforeId)
  if (at === -1) return null
  const ordered = [...siblings.slice(0, at), dragged, ...siblings.slice(at)]
  const unchanged = dragged.parent_id === target.parentKey && ordered.every((folder, index) => folder.id === before[index]?.id)
  if (unchanged) return null
  return renumberSiblings(folders, ordered, draggedId, target.parentKey)
}
