import { describe, expect, it } from 'vitest'
import { createWheelStepper, drawnWindow, formatStackDateTime, poseAt, railFraction } from './stackPose'

describe('poseAt', () => {
  it.each([
    [0, 'translate3d(-20px, -100px, 100px) scale(1.05)', 1, 100, 'auto'],
    [1, 'translate3d(39px, -72px, -55px) scale(1)', 0.84, 99, 'auto'],
    [0.5, 'translate3d(9.5px, -86px, 22.5px) scale(1.025)', 0.92, 100, 'auto'],
    [5, 'translate3d(275px, -200px, -675px) scale(1)', 0.2, 95, 'auto'],
    [5.5, 'translate3d(304.5px, -216px, -752.5px) scale(1)', 0.1, 95, 'auto'],
    [6, 'translate3d(334px, -232px, -830px) scale(1)', 0, 94, 'none'],
    [-1, 'translate3d(-79px, -8px, 100px) scale(1)', 0.65, 101, 'auto'],
    [-0.5, 'translate3d(-49.5px, -54px, 100px) scale(1.025)', 0.825, 101, 'auto'],
    [-2, 'translate3d(-138px, 24px, 100px) scale(1)', 0, 102, 'none'],
  ])('at %d', (i, transform, opacity, zIndex, pointerEvents) => {
    const pose = poseAt(i)
    expect(pose.transform).toBe(`perspective(1400px) translate(-50%, -50%) ${transform}`)
    expect(pose.opacity).toBeCloseTo(opacity, 10)
    expect([pose.zIndex, pose.pointerEvents]).toEqual([zIndex, pointerEvents])
  })
})

describe('wheel steps', () => {
  it.each([
    ['300 within 100 ms is one step', [[0, 60], [25, 60], [50, 60], [75, 60], [100, 60]], [1, 0, 0, 0, 0]],
    ['one more 130 ms after the step takes the travel summed since', [[0, 60], [25, 60], [50, 60], [100, 60], [130, 60]], [1, 0, 0, 0, 1]],
    ['a pause over 200 ms starts the sum again', [[0, 40], [250, 40], [300, 30]], [0, 0, 1]],
    ['upward travel steps back', [[0, -30], [10, -30]], [0, -1]],
    ['small travel never steps', [[0, 20], [100, 20], [150, 15]], [0, 0, 0]],
  ])('%s', (_name, events, steps) => {
    const step = createWheelStepper()
    expect(events.map(([at, delta]) => step(delta, at))).toEqual(steps)
  })
})

describe('rail and drawn cards', () => {
  it.each([
    [0, 1, 0.5],
    [0, 5, 1],
    [4, 5, 0],
    [1, 5, 0.75],
  ])('card %d of %d sits at %d', (index, count, fraction) => expect(railFraction(index, count)).toBe(fraction))

  it.each([
    [10, 20, { from: 4, to: 16, front: 5, back: 4 }],
    [0, 3, { from: 0, to: 2, front: 0, back: 0 }],
    [19, 20, { from: 13, to: 19, front: 14, back: 0 }],
  ])('centre %d of %d', (centre, count, expected) => expect(drawnWindow(centre, count)).toEqual(expected))

  it.each([
    ['2026-03-18T09:05:00.000000', '2026-03-18 09:05'],
    ['2026-03-18 21:30:00', '2026-03-18 21:30'],
    ['2026-03-18', '2026-03-18'],
    [null, ''],
  ])('%j reads as %j', (text, shown) => expect(formatStackDateTime(text)).toBe(shown))
})
