/// The one handler object every card of a board shares; each operation forwards to the board's
/// latest function, so the object never changes and memoised cards need not re-render for it.
import type { PointerEvent as ReactPointerEvent } from 'react'
import type { ItemObject } from '../../data/api'
import type { Point } from './boardGeometry'

type CardPointer = (event: ReactPointerEvent<HTMLElement>, item: ItemObject) => void
type PortPointer = (event: ReactPointerEvent<HTMLElement>) => void

export interface CardHandlers {
  cardPointerDown: CardPointer
  cardPointerMove: CardPointer
  cardPointerUp: CardPointer
  cardPointerCancel: CardPointer
  resizeDown: CardPointer
  resizeMove: CardPointer
  resizeUp: CardPointer
  /// A link drag from the card's out-port.
  connectPointerDown: CardPointer
  connectPointerMove: PortPointer
  connectPointerUp: PortPointer
  connectPointerCancel: PortPointer
  /// A press and release on a todo's in-port, which asks for a memo link.
  inPortDown: CardPointer
  inPortUp: CardPointer
  /// The cross-folder badge opens the card it names.
  openExternalItem(folderId: number, itemId: number): void
  /// Ticks box number `index` of the card: a todo's checklist entry, or a task line of a memo.
  toggleChecklistItem(item: ItemObject, index: number): void
  toggleFavorite(item: ItemObject): void
  cardMenuClick(id: number): void
  menuCopy(item: ItemObject): void
  menuHide(item: ItemObject): void
  menuApplySize(item: ItemObject): void
  /// `anchor` is the screen point the delete was asked from, where there is one.
  menuDelete(item: ItemObject, anchor?: Point): void
}

/// A stable object whose operations call into `latest()` at call time.
export function forwardingHandlers(latest: () => CardHandlers): CardHandlers {
  const names = Object.keys(latest()) as (keyof CardHandlers)[]
  const object = {} as Record<keyof CardHandlers, (...args: never[]) => void>
  for (const name of names) object[name] = (...args: never[]) => (latest()[name] as (...a: never[]) => void)(...args)
  return object as unknown as CardHandlers
}
