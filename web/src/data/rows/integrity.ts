/// The checks that keep the folder tree free of cycles and card dates in order.
import { getProjectById } from './queries'
import { notFound } from '../dataError'

/// Fails when the proposed parent does not exist, or lies below (or is) the folder being moved.
export async function checkParent(parentId: number, movingId?: number): Promise<void> {
  const seen = new Set<number>()
  let id: number | null = Number(parentId)
  while (id !== null && id !== undefined) {
    if (movingId !== undefined && id === movingId) throw new Error('Folder cannot be nested under its own descendant')
    // A loop already in the table would otherwise walk forever.
    if (seen.has(id)) throw new Error('Folder cannot be nested under its own descendant')
    seen.add(id)
    const folder = await getProjectById(id)
    if (!folder) throw notFound(`Parent folder ${id}`)
    id = folder.parent_id === null || folder.parent_id === undefined ? null : Number(folder.parent_id)
  }
}

/// Fails when both dates are set and the start comes after the due date (compared as texts).
export function checkDateOrder(startDate: unknown, dueDate: unknown): void {
  if (typeof startDate !== 'string' || typeof dueDate !== 'string' || !startDate || !dueDate) return
  if (startDate > dueDate) throw new Error('start_date must not be after due_date')
}
