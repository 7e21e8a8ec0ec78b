/// The geometry and bookkeeping of the board's links: arrow curves, ports, snapping, where the link
/// menu and external cards stand, cross-folder badges and the memos linked to a card.
import type { DepObject, ExternalItem, ItemObject } from '../../data/api'
import { CANVAS_H, CANVAS_W, CARD_H, CARD_W } from './boardConstants'
import { clampToCanvas, type Point, type Rect } from './boardGeometry'

/// Link snapping radius in screen pixels.
export const SNAP_RADIUS = 40
/// Straight run of an arrow out of its port and into the next one.
const EDGE_STUB = 12
/// Arrows stop this short of the target port; the arrowhead fills the gap.
export const ARROW_GAP = 7
/// A released link drag farther than this (screen pixels) from its out-port opens the link menu.
export const LINK_MENU_DISTANCE = 20
export const LINK_MENU_W = 170
export const LINK_MENU_H = 110
/// A press and release on a todo's in-port within this many screen pixels asks for a memo link.
export const IN_PORT_CLICK = 6
/// Gap between a card and a card made beside it (a generated todo, an infographic memo).
const BESIDE_GAP = 80

type Link = Pick<DepObject, 'from_item_id' | 'to_item_id'>

/// The SVG path of an arrow from (x1, y1) to (x2, y2), canvas units: stubs at both ends, a cubic between.
export function edgePath(x1: number, y1: number, x2: number, y2: number): string {
  const a = x1 + EDGE_STUB
  const b = x2 - EDGE_STUB
  const c = Math.max(40, Math.abs(b - a) * 0.5, Math.abs(y2 - y1) * 0.4)
  return `M ${x1} ${y1} L ${a} ${y1} C ${a + c} ${y1} ${b - c} ${y2} ${b} ${y2} L ${x2} ${y2}`
}

/// The rectangle an arrow attaches to: the card's, or its open editor's frame (w, h in screen pixels).
export const editorAnchor = (frame: Rect, zoom: number): Rect => ({ x: frame.x, y: frame.y, w: frame.w / zoom, h: frame.h / zoom })

export const outPort = (rect: Rect): Point => ({ x: rect.x + rect.w, y: rect.y + rect.h / 2 })
export const inPort = (rect: Rect): Point => ({ x: rect.x, y: rect.y + rect.h / 2 })

/// The curve of an arrow between two attachment rectangles, ending short of the target's in-port.
export function arrowBetween(from: Rect, to: Rect): { path: string; start: Point; end: Point } {
  const start = outPort(from)
  const port = inPort(to)
  const end = { x: port.x - ARROW_GAP, y: port.y }
  return { path: edgePath(start.x, start.y, end.x, end.y), start, end }
}

/// The bounding box of an arrow's curve (its control points bound it), for telling it off screen.
export function arrowBounds(start: Point, end: Point): Rect {
  const c = Math.max(40, Math.abs(end.x - start.x - 2 * EDGE_STUB) * 0.5, Math.abs(end.y - start.y) * 0.4)
  const xs = [start.x, end.x, start.x + EDGE_STUB + c, end.x - EDGE_STUB - c]
  const left = Math.min(...xs)
  const top = Math.min(start.y, end.y)
  return { x: left, y: top, w: Math.max(...xs) - left, h: Math.abs(end.y - start.y) }
}

/// The card whose in-port is nearest to the pointer within the snap radius, or null. `candidates`
/// are the cards a link may snap to (the caller leaves out the source, open editors and linked cards).
export function snapTarget(pointer: Point, candidates: Iterable<{ id: number; rect: Rect }>, zoom: number): number | null {
  const radius = SNAP_RADIUS / zoom
  let best: number | null = null
  let bestDistance = Infinity
  for (const { id, rect } of candidates) {
    const port = inPort(rect)
    const distance = Math.hypot(port.x - pointer.x, port.y - pointer.y)
    if (distance < radius && distance < bestDistance) {
      best = id
      bestDistance = distance
    }
  }
  return best
}

/// Whether a link drag released at `release` opens the link menu: both points in screen pixels.
export const opensLinkMenu = (release: Point, port: Point): boolean =>
  Math.hypot(release.x - port.x, release.y - port.y) > LINK_MENU_DISTANCE

/// Where the link menu stands for a release point, kept on the canvas.
export const linkMenuPlace = (point: Point): Point => ({
  x: Math.min(Math.max(point.x, 0), CANVAS_W - LINK_MENU_W),
  y: Math.min(Math.max(point.y, 0), CANVAS_H - LINK_MENU_H),
})

/// The corner of a card made from the link menu: its left edge at the point, centred on it vertically.
export const cardAtLinkPoint = (point: Point): Point => clampToCanvas({ x: point.x, y: point.y - CARD_H / 2 }, { w: CARD_W, h: CARD_H })

/// The corner of a default-sized card put right of `rect`, kept on the canvas.
export const besideCard = (rect: Rect): Point => clampToCanvas({ x: rect.x + rect.w + BESIDE_GAP, y: rect.y }, { w: CARD_W, h: CARD_H })

/// Where each external card stands on this board: its stored place, else beside the local card of
/// its first cross link, else (100, 100).
export function externalPlaces(
  externals: readonly Pick<ExternalItem, 'id'>[],
  crossLinks: readonly Link[],
  stored: readonly { item_id: number; pos_x: number; pos_y: number }[],
  localRect: (id: number) => Rect | null,
): Map<number, Point> {
  const storedAt = new Map(stored.map((entry) => [entry.item_id, { x: entry.pos_x, y: entry.pos_y }]))
  const places = new Map<number, Point>()
  for (const external of externals) {
    const kept = storedAt.get(external.id)
    if (kept) {
      places.set(external.id, kept)
      continue
    }
    const link = crossLinks.find((entry) => entry.from_item_id === external.id || entry.to_item_id === external.id)
    const local = link ? localRect(link.from_item_id === external.id ? link.to_item_id : link.from_item_id) : null
    places.set(
      external.id,
      local
        ? { x: Math.min(local.x + CARD_W + 60, CANVAS_W - CARD_W), y: Math.min(local.y + 40, CANVAS_H - CARD_H) }
        : { x: 100, y: 100 },
    )
  }
  return places
}

/// The cross-folder badge of a local card: the first external card it is linked with, and how many more.
export interface CrossBadge {
  projectId: number
  projectName: string
  extItemId: number
  more: number
}

/// Badges of the local cards, walking the cross links in order and both directions of each.
export function crossBadges(crossLinks: readonly Link[], externals: readonly ExternalItem[]): Map<number, CrossBadge> {
  const byId = new Map(externals.map((external) => [external.id, external]))
  const badges = new Map<number, CrossBadge>()
  for (const link of crossLinks) {
    for (const [local, other] of [
      [link.from_item_id, link.to_item_id],
      [link.to_item_id, link.from_item_id],
    ]) {
      const external = byId.get(other)
      if (!external || byId.has(local)) continue
      const badge = badges.get(local)
      if (badge) badge.more += 1
      else badges.set(local, { projectId: external.project_id, projectName: external.project_name, extItemId: external.id, more: 0 })
    }
  }
  return badges
}

/// The memos at the other end of a card's links: dependency neighbours of this folder first, then
/// external memos; each once.
export function linkedMemos(
  cardId: number,
  deps: readonly Link[],
  crossLinks: readonly Link[],
  items: readonly Pick<ItemObject, 'id' | 'kind' | 'title' | 'content'>[],
  externals: readonly Pick<ExternalItem, 'id' | 'kind' | 'title' | 'content'>[],
): { title: string; content: string }[] {
  const seen = new Set<number>()
  const found: { title: string; content: string }[] = []
  const collect = (links: readonly Link[], cards: readonly Pick<ItemObject, 'id' | 'kind' | 'title' | 'content'>[]) => {
    const byId = new Map(cards.map((card) => [card.id, card]))
    for (const link of links) {
      const other = link.from_item_id === cardId ? link.to_item_id : link.to_item_id === cardId ? link.from_item_id : null
      const card = other === null ? undefined : byId.get(other)
      if (!card || card.kind !== 'memo' || seen.has(card.id)) continue
      seen.add(card.id)
      found.push({ title: card.title, content: card.content })
    }
  }
  collect(deps, items)
  collect(crossLinks, externals)
  return found
}
