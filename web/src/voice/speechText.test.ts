import { describe, expect, it } from 'vitest'
import { joinTranscript } from './joinTranscript'
import { levelFromRms } from './voiceLevel'

describe('joinTranscript', () => {
  it.each([
    ['', '  안녕하세요  ', '안녕하세요'],
    ['회의', '시작', '회의 시작'],
    ['회의 ', '시작', '회의 시작'],
    ['첫 줄\n', '둘째 줄', '첫 줄\n둘째 줄'],
    ['그대로', '   ', '그대로'],
    ['', '', ''],
  ])('%j joined with %j gives %j', (text, piece, result) => expect(joinTranscript(text, piece)).toBe(result))
})

describe('levelFromRms', () => {
  it.each([
    [-50, 0],
    [0, 0],
    [1250, 0.5],
    [5000, 1],
    [20000, 1],
  ])('%d shows as %d', (rms, level) => expect(levelFromRms(rms)).toBe(level))

  it('lifts quiet speech well above its share of the scale', () => expect(levelFromRms(300)).toBeCloseTo(0.245, 3))
})
