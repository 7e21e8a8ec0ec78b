/// External web links: which addresses count as external and how they reach the system's browser.
import { openUrl } from '../../host/opener'

const WEB_SCHEME = /^https?:\/\//i
const WWW_PREFIX = /^www\./i

/// The address to open in the system's browser: the trimmed text when it starts with "http://" or
/// "https://" (any case), "https://" put before it when it starts with "www.", otherwise null.
export function toExternalHttpUrl(text: string): string | null {
  const trimmed = text.trim()
  if (WEB_SCHEME.test(trimmed)) return trimmed
  if (WWW_PREFIX.test(trimmed)) return `https://${trimmed}`
  return null
}

/// The nearest anchor with an href at or above the element, when its href is an external address.
export function externalLinkOf(element: Element): { anchor: HTMLAnchorElement; url: string } | null {
  const anchor = element.closest<HTMLAnchorElement>('a[href]')
  if (!anchor) return null
  const url = toExternalHttpUrl(anchor.getAttribute('href') ?? '')
  return url === null ? null : { anchor, url }
}

/// True when the element is, or lies inside, a link to an external web address. The board uses it so
/// that pressing a link inside a card neither selects nor drags the card.
export function isExternalLinkTarget(element: Element): boolean {
  return externalLinkOf(element) !== null
}

/// Opens the text's external address in the system's browser; does nothing for any other text.
/// Never rejects: a failure is only logged.
export async function openExternalUrl(text: string): Promise<void> {
  const url = toExternalHttpUrl(text)
  if (url === null) return
  try {
    await openUrl(url)
  } catch (error) {
    console.error('[externalLink] 링크 열기 실패:', error)
  }
}
