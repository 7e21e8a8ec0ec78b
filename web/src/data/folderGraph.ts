/// Folder paths and card dependency graphs.

export interface FolderNode {
  name: string
  parent_id: number | null
}

export interface DepEdge {
  from_item_id: number
  to_item_id: number
}

/// The folder's names from the top folder down, joined by "/"; a loop ends the walk.
export function buildProjectPath(folders: Map<number, FolderNode>, folderId: number): string {
  const names: string[] = []
  const seen = new Set<number>()
  let id: number | null = folderId
  while (id !== null && !seen.has(id)) {
    const folder = folders.get(id)
    if (!folder) break
    seen.add(id)
    names.unshift(folder.name)
    id = folder.parent_id
  }
  return names.join('/')
}

/// True when an edge from `source` to `target` would close a cycle among the folder's edges.
export function wouldCreateDepCycle(edges: DepEdge[], source: number, target: number): boolean {
  if (source === target) return true
  const next = new Map<number, number[]>()
  for (const edge of edges) {
    const list = next.get(edge.from_item_id) ?? []
    list.push(edge.to_item_id)
    next.set(edge.from_item_id, list)
  }
  const stack = [target]
  const visited = new Set<number>()
  while (stack.length > 0) {
    const id = stack.pop()!
    if (id === source) return true
    if (visited.has(id)) continue
    visited.add(id)
    stack.push(...(next.get(id) ?? []))
  }
  return false
}

/// Every card connected to the given ones through dependency edges, ascending.
export async function expandDepComponent(
  ids: number[],
  edgesTouching: (ids: number[]) => Promise<DepEdge[]>,
): Promise<number[]> {
  const all = new Set(ids)
  let frontier = [...all]
  while (frontier.length > 0) {
    const found: number[] = []
    for (const edge of await edgesTouching(frontier)) {
      for (const id of [edge.from_item_id, edge.to_item_id]) {
        if (!all.has(id)) {
          all.add(id)
          found.push(id)
        }
      }
    }
    frontier = found
  }
  return [...all].sort((a, b) => a - b)
}
