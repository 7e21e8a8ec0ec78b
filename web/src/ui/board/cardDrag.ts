/// Card drags: snapping the grabbed card and moving a group by the same displacement.
import { clampToCanvas, snapToGrid, type Point, type Size } from './boardGeometry'

export interface DragMember {
  id: number
  origin: Point
  size: Size
}

/// The new corners of a drag: the grabbed card's corner snapped to the grid, every member moved by
/// that same displacement and held on the canvas with its own size, each on its own (so a group
/// pushed against an edge closes up there).
export function dragPositions(members: readonly DragMember[], grabbed: DragMember, corner: Point): Map<number, Point> {
  const snapped = { x: snapToGrid(corner.x), y: snapToGrid(corner.y) }
  const dx = snapped.x - grabbed.origin.x
  const dy = snapped.y - grabbed.origin.y
  const result = new Map<number, Point>()
  for (const member of members) result.set(member.id, clampToCanvas({ x: member.origin.x + dx, y: member.origin.y + dy }, member.size))
  return result
}

/// True once the pointer has been more than the threshold away from the press point; both points
/// are of one space.
export function beyondThreshold<P extends Point>(press: P, now: P, threshold: number): boolean {
  return Math.hypot(now.x - press.x, now.y - press.y) > threshold
}
