import { describe, expect, it } from 'vitest'
import type { ExternalItem } from '../../data/api'
import {
  arrowBetween,
  besideCard,
  cardAtLinkPoint,
  crossBadges,
  edgePath,
  externalPlaces,
  linkedMemos,
  linkMenuPlace,
  opensLinkMenu,
  snapTarget,
} from './boardLinks'

const link = (from: number, to: number) => ({ from_item_id: from, to_item_id: to })
const card = (x: number, y: number) => ({ x, y, w: 260, h: 90 })
const external = (id: number, project: number, fields: Partial<ExternalItem> = {}): ExternalItem => ({
  id, uid: `u${id}`, project_id: project, project_name: `폴더${project}`, kind: 'memo', title: `외부 ${id}`, content: '', completed: false, ...fields,
})

describe('edgePath', () => {
  it.each([
    // Far apart sideways: half the run between the stubs bends the curve.
    [[0, 0, 400, 0], 'M 0 0 L 12 0 C 200 0 200 0 388 0 L 400 0'],
    // Close together: never less than 40.
    [[0, 0, 50, 10], 'M 0 0 L 12 0 C 52 0 -2 10 38 10 L 50 10'],
    // Tall and narrow: 0.4 of the height.
    [[100, 0, 150, 500], 'M 100 0 L 112 0 C 312 0 -62 500 138 500 L 150 500'],
    // Backwards: the run's absolute length counts.
    [[500, 100, 100, 100], 'M 500 100 L 512 100 C 724 100 -124 100 88 100 L 100 100'],
  ])('from %j', (points, path) => {
    const [x1, y1, x2, y2] = points
    expect(edgePath(x1, y1, x2, y2)).toBe(path)
  })

  it('runs from the out-port to 7 units before the in-port', () => {
    const arrow = arrowBetween(card(0, 0), card(500, 200))
    expect(arrow.start).toEqual({ x: 260, y: 45 })
    expect(arrow.end).toEqual({ x: 493, y: 245 })
    expect(arrow.path).toBe(edgePath(260, 45, 493, 245))
  })
})

describe('snap target', () => {
  const cards = [
    { id: 1, rect: card(1000, 1000) },
    { id: 2, rect: card(1000, 1300) },
  ]
  it.each([
    ['within 40 px at zoom 1', { x: 1039, y: 1045 }, 1, 1],
    ['just beyond 40 px at zoom 1', { x: 1041, y: 1045 }, 1, null],
    ['80 canvas units is 40 px at zoom 0.5', { x: 1079, y: 1045 }, 0.5, 1],
    ['beyond 80 units at zoom 0.5', { x: 1081, y: 1045 }, 0.5, null],
    ['the nearer in-port of two', { x: 1000, y: 1320 }, 0.5, 2],
  ])('%s', (_name, pointer, zoom, expected) => {
    expect(snapTarget(pointer, cards, zoom)).toBe(expected)
  })
})

describe('link menu', () => {
  it.each([
    [15, false],
    [20, false],
    [25, true],
  ])('a release %i px from the out-port opens it: %s', (distance, opens) => {
    expect(opensLinkMenu({ x: 300 + distance, y: 100 }, { x: 300, y: 100 })).toBe(opens)
  })

  it.each([
    [{ x: -20, y: 50 }, { x: 0, y: 50 }],
    [{ x: 2950, y: 1990 }, { x: 2830, y: 1890 }],
  ])('stays on the canvas at %j', (point, place) => expect(linkMenuPlace(point)).toEqual(place))

  it.each([
    ['centred on the point', { x: 500, y: 500 }, { x: 500, y: 455 }],
    ['held on the canvas', { x: 2900, y: 10 }, { x: 2740, y: 0 }],
  ])('a card made there is %s', (_name, point, corner) => expect(cardAtLinkPoint(point)).toEqual(corner))

  it('puts a card beside another, kept on the canvas', () => {
    expect(besideCard(card(100, 200))).toEqual({ x: 440, y: 200 })
    expect(besideCard({ x: 2600, y: 1950, w: 300, h: 50 })).toEqual({ x: 2740, y: 1910 })
  })
})

describe('external cards', () => {
  const rects = new Map([
    [1, card(2700, 1900)],
    [2, card(300, 400)],
  ])
  const local = (id: number) => rects.get(id) ?? null

  it.each([
    ['beside its local card, held on the canvas', [link(1, 10)], [], { x: 2740, y: 1910 }],
    ['beside the card of a link into this folder', [link(10, 2)], [], { x: 620, y: 440 }],
    ['at its stored place', [link(1, 10)], [{ item_id: 10, pos_x: 55, pos_y: 66 }], { x: 55, y: 66 }],
    ['at (100, 100) when its local card is not on the board', [link(7, 10)], [], { x: 100, y: 100 }],
  ])('stands %s', (_name, links, stored, place) => {
    expect(externalPlaces([external(10, 5)], links, stored, local).get(10)).toEqual(place)
  })
})

describe('cross-folder badges', () => {
  it('name the first external card of each local card and count the others, in both directions', () => {
    const externals = [external(10, 5), external(11, 6), external(12, 5)]
    const badges = crossBadges([link(1, 10), link(11, 1), link(2, 12), link(1, 99), link(3, 10)], externals)
    expect(Object.fromEntries(badges)).toEqual({
      1: { projectId: 5, projectName: '폴더5', extItemId: 10, more: 1 },
      2: { projectId: 5, projectName: '폴더5', extItemId: 12, more: 0 },
      3: { projectId: 5, projectName: '폴더5', extItemId: 10, more: 0 },
    })
  })
})

describe('linked memos', () => {
  it('takes the memos at either end of dependencies, then external memos, each once', () => {
    const items = [
      { id: 1, kind: 'todo' as const, title: '할 일', content: '' },
      { id: 2, kind: 'memo' as const, title: '앞', content: 'a' },
      { id: 3, kind: 'memo' as const, title: '뒤', content: 'b' },
      { id: 4, kind: 'todo' as const, title: '다른 할 일', content: '' },
    ]
    const externals = [external(10, 5, { title: '밖', content: 'c' }), external(11, 5, { kind: 'todo' })]
    const deps = [link(2, 1), link(1, 3), link(1, 4), link(2, 3)]
    expect(linkedMemos(1, [...deps, link(2, 1)], [link(10, 1), link(1, 11)], items, externals)).toEqual([
      { title: '앞', content: 'a' },
      { title: '뒤', content: 'b' },
      { title: '밖', content: 'c' },
    ])
  })
})
