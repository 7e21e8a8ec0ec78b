import { describe, expect, it } from 'vitest'
import { buildProjectPath, expandDepComponent, wouldCreateDepCycle, type FolderNode } from './folderGraph'
import { itemContentChanged } from './itemContent'
import { nowIso } from './localTime'
import { buildSnippet, cleanWebText, extractImageUrls, preserveBlankLines } from './textHelpers'

describe('local time texts', () => {
  it('nowIso has milliseconds and three zeros, no offset', () => {
    expect(nowIso(new Date(2025, 0, 31, 9, 5, 7, 123))).toBe('2025-01-31T09:05:07.123000')
  })
})

describe('cleanWebText', () => {
  it('removes tags, decodes entities within range and collapses spaces', () => {
    expect(cleanWebText('<b>A</b>&amp;B&nbsp;&#x41;&#0;')).toBe('A&B A&#0;')
    expect(cleanWebText('  a \t\t b  &Hellip; &unknown;')).toBe('a b … &unknown;')
    expect(cleanWebText(null)).toBe('')
  })
})

describe('preserveBlankLines', () => {
  it('turns blank lines into non-breaking paragraphs outside code fences', () => {
    expect(preserveBlankLines('a\n\nb')).toBe('a\n\n&nbsp;\n\nb')
    expect(preserveBlankLines('a\n \n\t\nb')).toBe('a\n\n&nbsp;\n\n&nbsp;\n\nb')
    expect(preserveBlankLines('```\nx\n\ny\n```\na\n\nb')).toBe('```\nx\n\ny\n```\na\n\n&nbsp;\n\nb')
    expect(preserveBlankLines('```\nx\n\ny')).toBe('```\nx\n\ny')
  })
})

describe('buildSnippet', () => {
  const text = 'x'.repeat(70) + 'term' + 'y'.repeat(26)
  it.each([
    ['term near the end', text, 'term', '…' + text.slice(30)],
    ['term missing', text, 'absent', text.slice(0, 80) + '…'],
    ['short text', 'short', '', 'short'],
    ['done comments removed first', 'a <!--done:2025-01-01T00:00:00-->', '', 'a'],
  ])('%s', (_name, content, term, snippet) => {
    expect(buildSnippet(content, term)).toBe(snippet)
  })
})

describe('graphs', () => {
  it('buildProjectPath stops at a loop', () => {
    const folders = new Map<number, FolderNode>([
      [1, { name: 'a', parent_id: 2 }],
      [2, { name: 'b', parent_id: 1 }],
      [3, { name: 'c', parent_id: null }],
      [4, { name: 'd', parent_id: 3 }],
    ])
    expect(buildProjectPath(folders, 4)).toBe('c/d')
    expect(buildProjectPath(folders, 1)).toBe('b/a')
    expect(buildProjectPath(folders, 99)).toBe('')
  })

  it('wouldCreateDepCycle follows edges from the target', () => {
    const edges = [
      { from_item_id: 1, to_item_id: 2 },
      { from_item_id: 2, to_item_id: 3 },
    ]
    expect(wouldCreateDepCycle(edges, 3, 1)).toBe(true)
    expect(wouldCreateDepCycle(edges, 1, 3)).toBe(false)
    expect(wouldCreateDepCycle(edges, 4, 4)).toBe(true)
  })

  it('expandDepComponent collects the whole component ascending', async () => {
    const edges = [
      { from_item_id: 3, to_item_id: 5 },
      { from_item_id: 9, to_item_id: 3 },
      { from_item_id: 7, to_item_id: 8 },
    ]
    const touching = async (ids: number[]) => edges.filter((e) => ids.includes(e.from_item_id) || ids.includes(e.to_item_id))
    expect(await expandDepComponent([5], touching)).toEqual([3, 5, 9])
  })
})

describe('itemContentChanged', () => {
  it.each([
    [{ completed: 1 }, { completed: true }, false],
    [{ title: null }, { title: '' }, false],
    [{ title: 'b' }, { title: 'a' }, true],
    [{ content: undefined }, { content: 'x' }, true],
    [{ pos_x: 3 } as object, { title: 'a' }, false],
  ])('%j against %j', (patch, stored, changed) => {
    expect(itemContentChanged(patch, stored)).toBe(changed)
  })
})

describe('extractImageUrls', () => {
  it('takes every image link in order, duplicates kept', () => {
    expect(extractImageUrls('![a](x.png) text ![]( y.png "t") ![b]() ![c](x.png)')).toEqual(['x.png', 'y.png', 'x.png'])
  })
})
