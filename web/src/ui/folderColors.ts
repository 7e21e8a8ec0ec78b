/// Folder colours: one palette colour per folder, dealt over the tree so neighbours differ.
import { buildFolderTree, isActive, type TreeFolder } from '../data/folderTree'

export const FOLDER_NAME_COLORS: readonly string[] = Array.from({ length: 10 }, (_, i) => `var(--folder-color-${i})`)

/// Active folders in tree pre-order get colours 0, 1, 2, ... cyclically; the inactive ones the
/// next colours in list order.
export function assignFolderColors(folders: readonly TreeFolder[]): Map<number, string> {
  const tree = buildFolderTree(folders)
  const colors = new Map<number, string>()
  let next = 0
  const deal = (id: number) => {
    colors.set(id, FOLDER_NAME_COLORS[next % FOLDER_NAME_COLORS.length])
    next += 1
  }
  const visit = (list: readonly TreeFolder[]) => {
    for (const folder of list) {
      deal(folder.id)
      visit(tree.children.get(folder.id) ?? [])
    }
  }
  visit(tree.roots)
  for (const folder of folders) if (!isActive(folder) && !colors.has(folder.id)) deal(folder.id)
  return colors
}
