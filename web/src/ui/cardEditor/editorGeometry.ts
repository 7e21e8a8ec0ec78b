/// The card editor's frame on the board: its default size and how moves and resizes snap.

export const EXP_W = 448
export const EXP_H = 504
export const GRID = 5
export const CANVAS_W = 3000
export const CANVAS_H = 2000
/// Display width of images attached from an editor.
export const ATTACH_IMG_W = Math.round((EXP_W - 40) * 0.9)

const clamp = (value: number, low: number, high: number) => Math.min(Math.max(value, low), Math.max(low, high))

/// The frame's corner after a drag of (dx, dy) screen pixels: on the grid, inside the canvas.
export function movedFrame(
  start: { x: number; y: number; w: number; h: number },
  dx: number,
  dy: number,
  zoom: number,
): { x: number; y: number } {
  const snap = (value: number) => Math.round(value / GRID) * GRID
  return {
    x: clamp(snap(start.x + dx / zoom), 0, CANVAS_W - start.w / zoom),
    y: clamp(snap(start.y + dy / zoom), 0, CANVAS_H - start.h / zoom),
  }
}

/// The frame's size after a resize drag, in screen pixels; never below the default.
export function resizedFrame(start: { w: number; h: number }, dx: number, dy: number): { w: number; h: number } {
  return { w: Math.max(EXP_W, Math.round(start.w + dx)), h: Math.max(EXP_H, Math.round(start.h + dy)) }
}
