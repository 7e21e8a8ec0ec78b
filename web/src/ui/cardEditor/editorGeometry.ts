/// The card editor's frame on the board: how moves and resizes snap, and the width of the images
/// attached from it.
import { CANVAS_H, CANVAS_W, EXP_H, EXP_W } from '../board/boardConstants'
import { clamp, snapToGrid, type Point, type Rect, type Size } from '../board/boardGeometry'

/// Display width of images attached from an editor.
export const ATTACH_IMG_W = Math.round((EXP_W - 40) * 0.9)

/// The frame's corner after a drag of (dx, dy) screen pixels: on the grid, inside the canvas.
export function movedFrame(start: Rect, dx: number, dy: number, zoom: number): Point {
  return {
    x: clamp(snapToGrid(start.x + dx / zoom), 0, CANVAS_W - start.w / zoom),
    y: clamp(snapToGrid(start.y + dy / zoom), 0, CANVAS_H - start.h / zoom),
  }
}

/// The frame's size after a resize drag, in screen pixels; never below the default.
export function resizedFrame(start: Size, dx: number, dy: number): Size {
  return { w: Math.max(EXP_W, Math.round(start.w + dx)), h: Math.max(EXP_H, Math.round(start.h + dy)) }
}
