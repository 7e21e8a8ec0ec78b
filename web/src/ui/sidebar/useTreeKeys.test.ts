import { describe, expect, it } from 'vitest'
import { buildFolderTree } from '../../data/folderTree'
import { byName, idsOf, outline, SAMPLE_OUTLINE } from '../../data/testing/folderOutline'
import { treeMove } from './useTreeKeys'

describe('arrow keys in the tree', () => {
  const list = outline(SAMPLE_OUTLINE)
  const tree = buildFolderTree(list)
  const move = (key: string, current: string | null, collapsed: string[] = []) => {
    const result = treeMove(key, { tree, collapsed: idsOf(list, ...collapsed), currentId: current === null ? null : byName(list, current).id })
    if (!result) return null
    return 'select' in result ? `select ${list.find((f) => f.id === result.select)!.name}` : `${result.collapsed ? 'fold' : 'unfold'} ${list.find((f) => f.id === result.fold)!.name}`
  }

  it.each([
    ['ArrowDown', null, [], 'select A'],
    ['ArrowUp', null, [], 'select Done'],
    ['ArrowDown', 'A1', ['A1'], 'select A2'],
    ['ArrowDown', 'B1', [], 'select C'],
    ['ArrowDown', 'Done', [], null],
    ['ArrowUp', 'A', [], null],
    ['ArrowRight', 'A', [], 'select A1'],
    ['ArrowRight', 'A', ['A'], 'unfold A'],
    ['ArrowRight', 'A2', [], null],
    ['ArrowLeft', 'A', [], 'fold A'],
    ['ArrowLeft', 'A1a', [], 'select A1'],
    ['ArrowLeft', 'B', ['B'], null],
    ['ArrowLeft', null, [], null],
    ['ArrowDown', 'A1a', ['A'], 'select A'],
  ])('%s from %s (collapsed %j) → %s', (key, current, collapsed, expected) => expect(move(key, current, collapsed)).toBe(expected))
})
