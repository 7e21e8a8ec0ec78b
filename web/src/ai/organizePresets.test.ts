import { describe, expect, it } from 'vitest'
import { parseOrganizePresets, serializeOrganizePresets } from './organizePresets'

describe('organise presets', () => {
  it.each([
    ['', []],
    ['   ', []],
    ['{"id":"a"}', []],
    ['not json', []],
    ['[{"id":"a","title":" 3줄 요약 ","instruction":" 핵심만 "},{"id":"b","title":"x","instruction":"  "},null,"x"]', [{ id: 'a', title: '3줄 요약', instruction: '핵심만' }]],
  ])('reads %j', (text, presets) => expect(parseOrganizePresets(text)).toEqual(presets))

  it('gives an entry without an id a fresh one that survives a round trip', () => {
    const [preset] = parseOrganizePresets('[{"title":"t","instruction":"i"}]')
    expect(preset.id).not.toBe('')
    expect(parseOrganizePresets(serializeOrganizePresets([preset]))).toEqual([preset])
  })
})
