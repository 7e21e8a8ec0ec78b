import { shellBridge } from './invoke'
import { openUrl } from './opener'

/** Schemes that go to the system's handler; every other link keeps the page's own behaviour. */
export const EXTERNAL_LINK_SCHEMES: readonly string[] = ['http:', 'https:', 'mailto:', 'tel:']

function nearestAnchor(event: MouseEvent): HTMLAnchorElement | undefined {
  for (const target of event.composedPath()) {
    if (target instanceof HTMLAnchorElement && target.hasAttribute('href')) return target
  }
  return undefined
}

function schemeOf(address: string): string | undefined {
  try {
    return new URL(address).protocol
  } catch {
    return undefined
  }
}

function handleClick(event: MouseEvent): void {
  // The page's own handlers have seen the click first and may have taken it.
  if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return
  const anchor = nearestAnchor(event)
  if (!anchor) return
  if (anchor.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return
  const address = anchor.href
  const scheme = schemeOf(address)
  if (!scheme || !EXTERNAL_LINK_SCHEMES.includes(scheme)) return
  // Without the shell (dev server, tests) the browser opens links itself.
  if (!shellBridge()) return
  event.preventDefault()
  openUrl(address).catch((error: unknown) => console.error('[opener] open_url failed:', error))
}

/// Sends new-window clicks (target "_blank", or Ctrl/Shift held) on http, https, mailto and tel
/// links to the system's handler. Listens on the window, after every handler of the page; returns
/// a function that removes the listener.
export function installLinkClicks(target: Window = window): () => void {
  target.addEventListener('click', handleClick)
  return () => target.removeEventListener('click', handleClick)
}
