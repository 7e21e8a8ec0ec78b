import { describe, expect, it } from 'vitest'
import { assignFolderColors } from './folderColors'

const folder = (id: number, parent_id: number | null, status = 'active') =>
  ({ id, name: String(id), parent_id, status, sort_order: 0, collapsed: false, item_count: 0 }) as const

describe('assignFolderColors', () => {
  it('deals colours over the active tree in pre-order, then to the inactive folders in list order', () => {
    const folders = [folder(1, null), folder(2, null, 'done'), folder(3, 1), folder(4, null), folder(5, 3), folder(6, 99), folder(7, 2)]
    const colors = assignFolderColors(folders)
    // 7's parent is not active, so it is a root; 6's parent does not exist.
    const index = (id: number) => Number(/folder-color-(\d)/.exec(colors.get(id)!)![1])
    expect([1, 3, 5, 4, 6, 7, 2].map(index)).toEqual([0, 1, 2, 3, 4, 5, 6])
  })

  it('wraps around after ten colours', () => {
    const colors = assignFolderColors(Array.from({ length: 12 }, (_, i) => folder(i + 1, null)))
    expect(colors.get(11)).toBe('var(--folder-color-0)')
    expect(colors.get(12)).toBe('var(--folder-color-1)')
  })
})
