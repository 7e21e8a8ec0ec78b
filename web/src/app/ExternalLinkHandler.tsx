import { useEffect } from 'react'
import { externalLinkOf, openExternalUrl } from '../ui/kit/externalLinks'

/// A panel that opens its own links carries this attribute on its root.
const OWN_LINKS_SELECTOR = '[data-own-links]'

function handleLinkClick(event: MouseEvent): void {
  if (!(event.target instanceof Element)) return
  const link = externalLinkOf(event.target)
  if (!link || link.anchor.closest(OWN_LINKS_SELECTOR)) return
  // Stopped here, in the capture phase, nothing later (the new-window handler of host/ included)
  // acts on the same click.
  event.preventDefault()
  event.stopPropagation()
  void openExternalUrl(link.url)
}

/// Sends every click on an external web link in the page to the system's browser instead of
/// letting the web view navigate. Renders nothing.
export function ExternalLinkHandler() {
  useEffect(() => {
    document.addEventListener('click', handleLinkClick, true)
    return () => document.removeEventListener('click', handleLinkClick, true)
  }, [])
  return null
}
