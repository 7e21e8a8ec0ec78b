// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest'
import { pruneLastViews, readLastView, writeLastView } from './lastViews'

const KEY = 'task_board_last_view'

describe('last views', () => {
  beforeEach(() => localStorage.clear())

  it.each([
    ['not JSON', '{oops'],
    ['an array', '[1]'],
    ['an entry without a numeric item', '{"4":{"itemId":"7"}}'],
  ])('reads %s as no entry', (_case, stored) => {
    localStorage.setItem(KEY, stored)
    expect(readLastView(4)).toBeNull()
  })

  it('writes, reads, removes and prunes per folder', () => {
    writeLastView(4, { itemId: 7, fullscreen: true })
    writeLastView(5, { itemId: 8, fullscreen: false })
    expect(readLastView(4)).toEqual({ itemId: 7, fullscreen: true })
    writeLastView(4, null)
    expect(readLastView(4)).toBeNull()
    pruneLastViews([1])
    expect(JSON.parse(localStorage.getItem(KEY)!)).toEqual({})
  })
})
