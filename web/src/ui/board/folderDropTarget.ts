/// The sidebar folder under the pointer while a card or a list row is dragged off the board.
export function hoveredFolder(clientX: number, clientY: number): number | null {
  const holder = document.elementFromPoint(clientX, clientY)?.closest('[data-project-id]')
  const id = Number(holder?.getAttribute('data-project-id'))
  return holder && Number.isFinite(id) ? id : null
}
