/// Arrow keys walk the folder tree in the order it shows, opening and folding folders.
import { useEffect, useRef } from 'react'
import { isEditableTarget } from '../workspace/editableTarget'
import { visibleOrder, type FolderTree, type TreeFolder } from '../../data/folderTree'

export interface TreeKeyContext<F extends TreeFolder> {
  tree: FolderTree<F>
  collapsed: ReadonlySet<number>
  /// The selected folder, or null while home shows.
  currentId: number | null
  blocked(): boolean
  open(id: number): void
  setCollapsed(id: number, collapsed: boolean): void
}

/// What an arrow key does: a folder to select, a folder to fold or unfold, or nothing.
export type TreeMove = { select: number } | { fold: number; collapsed: boolean } | null

export function treeMove<F extends TreeFolder>(key: string, context: Omit<TreeKeyContext<F>, 'blocked' | 'open' | 'setCollapsed'>): TreeMove {
  const order = visibleOrder(context.tree, context.collapsed)
  if (order.length === 0) return null
  const at = context.currentId === null ? -1 : order.findIndex((folder) => folder.id === context.currentId)
  if (key === 'ArrowDown') return at < 0 ? { select: order[0].id } : at + 1 < order.length ? { select: order[at + 1].id } : null
  if (key === 'ArrowUp') return at < 0 ? { select: order[order.length - 1].id } : at > 0 ? { select: order[at - 1].id } : null
  if (at < 0) return null
  const folder = order[at]
  const kids = context.tree.children.get(folder.id) ?? []
  const expanded = kids.length > 0 && !context.collapsed.has(folder.id)
  if (key === 'ArrowRight') {
    if (kids.length === 0) return null
    return expanded ? { select: kids[0].id } : { fold: folder.id, collapsed: false }
  }
  if (key === 'ArrowLeft') {
    if (expanded) return { fold: folder.id, collapsed: true }
    const parent = order.find((other) => other.id === folder.parent_id)
    return parent ? { select: parent.id } : null
  }
  return null
}

const ARROWS = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight'])

export function useTreeKeys<F extends TreeFolder>(context: TreeKeyContext<F>): void {
  const latest = useRef(context)
  latest.current = context
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!ARROWS.has(event.key) || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return
      const now = latest.current
      if (now.blocked() || isEditableTarget(event.target)) return
      const move = treeMove(event.key, now)
      if (event.key === 'ArrowUp' || event.key === 'ArrowDown') event.preventDefault()
      if (!move) return
      if ('select' in move) {
        now.open(move.select)
        document.querySelector(`[data-project-id="${move.select}"]`)?.scrollIntoView?.({ block: 'nearest' })
      } else {
        now.setCollapsed(move.fold, move.collapsed)
      }
    }
    window.addEventListener('keydown', onKey)
    return () => window.removeEventListener('keydown', onKey)
  }, [])
}
