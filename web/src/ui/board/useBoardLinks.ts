/// The board's links as drawn: which arrows show and where, the external cards and their places,
/// the cross-folder badges of local cards, and the one selected arrow of each kind.
import { useMemo, useRef, useState } from 'react'
import type { DepObject } from '../../data/api'
import { CARD_H, CARD_W } from './boardConstants'
import type { Point, Rect } from './boardGeometry'
import { arrowBetween, arrowBounds, crossBadges, editorAnchor, externalPlaces } from './boardLinks'
import { arrowKey, type ArrowHandlers, type ArrowKind, type ArrowView } from './BoardArrows'
import type { ExternalCardHandlers } from './ExternalCard'
import type { EditorEntry } from './useBoardEditors'
import type { CardLayout } from './useCardPlacement'
import { isDrawn } from './boardViewport'
import type { TaskBoardViewProps } from './boardController'

interface BoardLinksDeps {
  props: TaskBoardViewProps
  layout: ReadonlyMap<number, CardLayout>
  editors: readonly EditorEntry[]
  zOf: ReadonlyMap<number, number>
  zoom: number
  panReady: boolean
  /// The canvas area cards are drawn in (null: all of it).
  drawnArea: Rect | null
  /// Cards being dropped outside the board; their arrows fade with them.
  fadingIds: ReadonlySet<number>
}

type Selected = { from: number; to: number } | null

export function useBoardLinks(deps: BoardLinksDeps) {
  const { props, layout, editors, zOf, zoom, drawnArea, fadingIds } = deps
  const { deps: edges, crossLinks, externalItems, crossPositions } = props
  const [selectedDep, setSelectedDep] = useState<Selected>(null)
  const [selectedCross, setSelectedCross] = useState<Selected>(null)
  const [externalOverrides, setExternalOverrides] = useState<ReadonlyMap<number, Point>>(new Map())

  // An open editor stands in its card's place; arrows attach to its frame. Only the editors get a
  // map of their own, so a drag frame copies nothing per card.
  const anchorOf = useMemo(() => {
    const editorAnchors = new Map<number, Rect>()
    for (const entry of editors) if (layout.has(entry.id)) editorAnchors.set(entry.id, editorAnchor(entry.frame, zoom))
    return (id: number): Rect | null => editorAnchors.get(id) ?? layout.get(id)?.rect ?? null
  }, [layout, editors, zoom])

  const places = useMemo(() => {
    const local = (id: number) => layout.get(id)?.rect ?? null
    const stored = externalPlaces(externalItems, crossLinks, crossPositions, local)
    for (const [id, at] of externalOverrides) if (stored.has(id)) stored.set(id, at)
    return stored
  }, [externalItems, crossLinks, crossPositions, layout, externalOverrides])

  const badges = useMemo(() => crossBadges(crossLinks, externalItems), [crossLinks, externalItems])

  // Arrows whose values did not change keep their object, so the arrow groups can skip them.
  const arrowCache = useRef(new Map<string, ArrowView>())
  const arrows = useMemo(() => {
    const list: ArrowView[] = []
    const cache = arrowCache.current
    const nextCache = new Map<string, ArrowView>()
    const endRect = (id: number, allowExternal: boolean): Rect | null => {
      const local = anchorOf(id)
      if (local) return local
      const place = allowExternal ? places.get(id) : undefined
      return place ? { ...place, w: CARD_W, h: CARD_H } : null
    }
    const add = (kind: ArrowKind, link: Pick<DepObject, 'from_item_id' | 'to_item_id'>) => {
      const from = endRect(link.from_item_id, kind === 'cross')
      const to = endRect(link.to_item_id, kind === 'cross')
      if (!from || !to) return
      const { path, start, end } = arrowBetween(from, to)
      if (drawnArea && !isDrawn(arrowBounds(start, end), drawnArea)) return
      const zs = [zOf.get(link.from_item_id), zOf.get(link.to_item_id)].filter((z): z is number => z !== undefined)
      const arrow: ArrowView = {
        kind,
        from: link.from_item_id,
        to: link.to_item_id,
        path,
        midX: (start.x + end.x) / 2,
        midY: (start.y + end.y) / 2,
        z: zs.length > 0 ? Math.max(...zs) : undefined,
        fading: kind === 'dep' && (fadingIds.has(link.from_item_id) || fadingIds.has(link.to_item_id)),
      }
      const key = arrowKey(kind, arrow.from, arrow.to)
      const kept = cache.get(key)
      const same = kept && kept.path === arrow.path && kept.z === arrow.z && kept.fading === arrow.fading
      nextCache.set(key, same ? kept : arrow)
      list.push(same ? kept : arrow)
    }
    for (const edge of edges) add('dep', edge)
    for (const link of crossLinks) add('cross', link)
    arrowCache.current = nextCache
    return list
  }, [edges, crossLinks, anchorOf, places, zOf, drawnArea, fadingIds])

  const latestProps = useRef(props)
  latestProps.current = props
  const arrowHandlers = useMemo<ArrowHandlers>(
    () => ({
      select(kind, from, to) {
        const set = kind === 'dep' ? setSelectedDep : setSelectedCross
        set((now) => (now && now.from === from && now.to === to ? null : { from, to }))
      },
      remove(kind, from, to) {
        if (kind === 'dep') {
          setSelectedDep(null)
          void latestProps.current.controller.onRemoveDep(from, to)
        } else {
          setSelectedCross(null)
          void latestProps.current.controller.onRemoveCrossLink(from, to)
        }
      },
    }),
    [],
  )

  const panReady = useRef(deps.panReady)
  panReady.current = deps.panReady
  const zoomNow = useRef(zoom)
  zoomNow.current = zoom
  const externalHandlers = useMemo<ExternalCardHandlers>(
    () => ({
      panReady: () => panReady.current,
      zoom: () => zoomNow.current,
      preview: (id, at) =>
        setExternalOverrides((map) => {
          const next = new Map(map)
          if (at) next.set(id, at)
          else next.delete(id)
          return next
        }),
      move(id, x, y) {
        void latestProps.current.controller.onMoveExternalItem(id, Math.round(x), Math.round(y))
      },
      open: (folderId, itemId) => latestProps.current.controller.onOpenExternalItem(folderId, itemId),
    }),
    [],
  )

  return {
    arrows,
    /// The keys of the selected dependency and cross link.
    selectedKeys: [
      selectedDep && arrowKey('dep', selectedDep.from, selectedDep.to),
      selectedCross && arrowKey('cross', selectedCross.from, selectedCross.to),
    ] as const,
    arrowHandlers,
    places,
    badges,
    externalHandlers,
    /// The cards a card points to by dependency edges.
    pointsTo: (source: number) => new Set(edges.filter((edge) => edge.from_item_id === source).map((edge) => edge.to_item_id)),
    crossLinked: (source: number, external: number) =>
      crossLinks.some((link) => link.from_item_id === source && link.to_item_id === external),
    anchorOf,
  }
}
