import { describe, expect, it } from 'vitest'
import { capturedRangeProblem, replaceCapturedRange, SELECTION_AMBIGUOUS, SELECTION_MISSING } from './replaceCapturedRange'

describe('replaceCapturedRange', () => {
  it.each([
    ['the recorded range', 'ab XY cd XY', { from: 9, to: 11, text: 'XY' }, 'ab XY cd [R]'],
    ['a moved range whose text occurs once', '앞에 추가. ab XY cd', { from: 3, to: 5, text: 'XY' }, '앞에 추가. ab [R] cd'],
    ['a range past the end whose text occurs once', 'XY', { from: 5, to: 7, text: 'XY' }, '[R]'],
    ['a moved range whose text occurs twice', 'XY 앞 XY 뒤', { from: 0, to: 3, text: 'XY' }, null],
    ['a selection edited away', 'ab cd', { from: 0, to: 2, text: 'XY' }, null],
    ['an empty selection', 'ab', { from: 0, to: 0, text: '' }, null],
  ])('%s', (_name, text, selection, expected) => {
    expect(replaceCapturedRange(text, selection, '[R]')).toBe(expected)
  })

  it.each([
    ['XY 앞 XY 뒤', SELECTION_AMBIGUOUS],
    ['ab cd', SELECTION_MISSING],
  ])('explains why %j could not take it', (text, problem) => {
    expect(capturedRangeProblem(text, { from: 0, to: 3, text: 'XY' })).toBe(problem)
  })
})
