/// The card stack's geometry as pure numbers: the pose of a card at a position relative to the
/// centre, the wheel's one-card steps, the time rail and which cards are drawn.

export const STACK_CARD_W = 442
export const STACK_CARD_H = 390
export const MAX_NEIGHBORS = 5
export const STEP_X = 59
export const STEP_Y = 32
export const STEP_Z = 155
export const CENTER_LIFT = 60
export const BASE_X = -20
export const BASE_Y = -40
export const BASE_Z = 100
export const PERSPECTIVE = 1400
export const WHEEL_STEP_DELTA = 60
export const WHEEL_STEP_MS = 120
/// Wheel travel older than this since the previous wheel event starts a new sum.
export const WHEEL_RESET_MS = 200
export const EASE = 0.18
export const TAB_MAX_W = 200
export const TAB_LEFT = 12

export interface StackPose {
  transform: string
  opacity: number
  zIndex: number
  pointerEvents: 'auto' | 'none'
}

/// The pose of a card `i` places behind (positive) or in front of (negative) the current position:
/// behind the centre cards climb to the upper right and fade 16 % a step; in front they are gone at two.
export function poseAt(i: number): StackPose {
  const a = Math.abs(i)
  const near = Math.max(0, 1 - a)
  const scale = 1 + 0.05 * near
  const lift = CENTER_LIFT * near
  const opacity =
    i >= 0 ? (i <= 5 ? 1 - 0.16 * i : Math.max(0, (6 - i) * 0.2)) : a <= 1 ? 1 - 0.35 * a : Math.max(0, 0.65 - (a - 1) * 0.65)
  const z = i > 0 ? BASE_Z - i * STEP_Z : BASE_Z
  const x = BASE_X + i * STEP_X
  const y = BASE_Y - i * STEP_Y - lift
  return {
    transform: `perspective(${PERSPECTIVE}px) translate(-50%, -50%) translate3d(${x}px, ${y}px, ${z}px) scale(${scale})`,
    opacity,
    zIndex: Math.round(100 - i),
    pointerEvents: opacity <= 0.01 ? 'none' : 'auto',
  }
}

/// Turns wheel travel into steps of one card: the travel adds up (restarting after a pause of more
/// than 200 ms) and a step of ±1 comes once it reaches 60 and 120 ms passed since the last step.
export function createWheelStepper() {
  let sum = 0
  let lastEvent = Number.NEGATIVE_INFINITY
  let lastStep = Number.NEGATIVE_INFINITY
  return (deltaY: number, now: number): -1 | 0 | 1 => {
    if (now - lastEvent > WHEEL_RESET_MS) sum = 0
    lastEvent = now
    sum += deltaY
    if (Math.abs(sum) < WHEEL_STEP_DELTA || now - lastStep < WHEEL_STEP_MS) return 0
    const step = sum > 0 ? 1 : -1
    sum = 0
    lastStep = now
    return step
  }
}

/// Where card `index` of `count` sits on the rail, from its top: the first card at the bottom.
export function railFraction(index: number, count: number): number {
  return count <= 1 ? 0.5 : 1 - index / (count - 1)
}

/// The indices drawn around the centre and the counts of the cards left out in front and behind.
export function drawnWindow(centre: number, count: number): { from: number; to: number; front: number; back: number } {
  return {
    from: Math.max(0, centre - MAX_NEIGHBORS - 1),
    to: Math.min(count - 1, centre + MAX_NEIGHBORS + 1),
    front: Math.max(0, centre - MAX_NEIGHBORS),
    back: Math.max(0, count - 1 - centre - MAX_NEIGHBORS),
  }
}

/// YYYY-MM-DD from the start of a stored time, else "".
export function formatStackDate(text: string | null): string {
  const match = /^\d{4}-\d{2}-\d{2}/.exec(text ?? '')
  return match ? match[0] : ''
}

/// YYYY-MM-DD HH:MM when the stored time has a time after a "T" or a space, else the date alone.
export function formatStackDateTime(text: string | null): string {
  const match = /^(\d{4}-\d{2}-\d{2})[T ](\d{2}:\d{2})/.exec(text ?? '')
  return match ? `${match[1]} ${match[2]}` : formatStackDate(text)
}
