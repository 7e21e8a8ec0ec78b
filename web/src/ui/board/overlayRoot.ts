/// Where the board's dialogs and drag ghosts go: the nearest workspace element, else the body.
export function overlayRoot(): HTMLElement {
  return document.querySelector<HTMLElement>('.task-view') ?? document.body
}
