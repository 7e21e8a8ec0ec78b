/// A plain click on a link of an inactive line opens it in the system's browser.
import { EditorView } from '@codemirror/view'
import { DRAG_THRESHOLD_PX } from './imageDrag'
import { openExternalUrl } from '../../kit/externalLinks'

function linkElement(target: EventTarget | null): HTMLElement | null {
  if (!(target instanceof Element)) return null
  const link = target.closest<HTMLElement>('.cm-md-link')
  return link?.dataset.url ? link : null
}

export const linkClickHandlers = EditorView.domEventHandlers({
  mousedown(event, view) {
    if (event.button !== 0 || event.ctrlKey || event.metaKey || event.altKey || event.shiftKey) return false
    const link = linkElement(event.target)
    if (!link || !view.contentDOM.contains(link)) return false
    // Taken from the editor so its cursor stays where it was.
    event.preventDefault()
    const address = link.dataset.url!
    window.addEventListener(
      'mouseup',
      (release) => {
        const moved = Math.hypot(release.clientX - event.clientX, release.clientY - event.clientY)
        if (moved < DRAG_THRESHOLD_PX && linkElement(release.target) === link) void openExternalUrl(address)
      },
      { once: true },
    )
    return true
  },
})
