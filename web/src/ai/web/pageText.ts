/// Reading a web page as plain text: the request with its time limit, the content-type check, the
/// character set, and the page parsed in an inert document with its non-content parts removed.
import { appFetch } from '../../host/appFetch'
import { decodeHtmlBytes } from '../../data/htmlCharset'

export const PAGE_TEXT_MAX_CHARS = 12_000
const ABORT_AFTER_MS = 10_000
const CONNECT_TIMEOUT_MS = 8000
const MAX_REDIRECTS = 5
const NON_CONTENT = 'script, style, noscript, svg, nav, header, footer, aside, iframe, template, object, embed'
// Text of neighbouring blocks would run together ("제목본문") without a break between them.
const BLOCKS = 'p, div, br, li, dt, dd, h1, h2, h3, h4, h5, h6, tr, td, th, section, article, blockquote, pre, table'

export type PageFailure = 'http-status' | 'not-text' | 'encoding' | 'empty' | 'network' | 'refused'

export type PageText =
  | { ok: true; title: string; text: string; truncated: boolean }
  | { ok: false; reason: PageFailure; status?: number }

export interface PageTextOptions {
  maxChars?: number
  /// Asked before every redirect is followed; a refused target ends the read with "refused".
  allowRedirect?: (url: string) => boolean
}

/// The title and body text of a parsed page. The parser's document is inert: no script runs and
/// nothing loads, whatever the page holds.
export function pageTextOf(html: string): { title: string; text: string } {
  // Handler attributes go before parsing: Chromium still tries an inline handler of a parsed image
  // (the page's policy refuses it, with an error in the console), and the text needs none of them.
  const withoutHandlers = html.replace(/<[a-z][^>]*>/gi, (tag) => tag.replace(/\son[a-z]+\s*=/gi, ' data-on='))
  const doc = new DOMParser().parseFromString(withoutHandlers, 'text/html')
  for (const element of doc.querySelectorAll(NON_CONTENT)) element.remove()
  for (const element of doc.querySelectorAll(BLOCKS)) element.after(' ')
  const text = (doc.body?.textContent ?? '').replace(/\s+/g, ' ').trim()
  return { title: (doc.title ?? '').trim(), text }
}

// Follows redirects one hop at a time, so each target can be checked before it is asked.
async function fetchFollowing(url: string, signal: AbortSignal, options: PageTextOptions): Promise<Response | 'refused'> {
  let target = url
  for (let hop = 0; ; hop++) {
    const response = await appFetch(target, {
      method: 'GET',
      headers: { Accept: 'text/html,application/xhtml+xml,*/*' },
      signal,
      connectTimeout: CONNECT_TIMEOUT_MS,
      maxRedirections: 0,
    })
    const location = response.headers.get('location')
    if (response.status < 300 || response.status >= 400 || !location || hop >= MAX_REDIRECTS) return response
    await response.body?.cancel()
    const next = new URL(location, target).href
    if (options.allowRedirect && !options.allowRedirect(next)) return 'refused'
    target = next
  }
}

/// The page's text within `maxChars`, or why it cannot be read; never throws.
export async function fetchPageText(url: string, options: PageTextOptions = {}): Promise<PageText> {
  const maxChars = options.maxChars ?? PAGE_TEXT_MAX_CHARS
  const controller = new AbortController()
  const timer = setTimeout(() => controller.abort(), ABORT_AFTER_MS)
  try {
    const response = await fetchFollowing(url, controller.signal, options)
    if (response === 'refused') return { ok: false, reason: 'refused' }
    if (!response.ok) {
      await response.body?.cancel()
      return { ok: false, reason: 'http-status', status: response.status }
    }
    const contentType = response.headers.get('content-type')
    if (contentType !== null && !/html|text|xml/i.test(contentType)) {
      await response.body?.cancel()
      return { ok: false, reason: 'not-text' }
    }
    const bytes = new Uint8Array(await response.arrayBuffer())
    const decoded = decodeHtmlBytes(bytes, contentType)
    if (!decoded) return { ok: false, reason: 'encoding' }
    const { title, text } = pageTextOf(decoded.html)
    if (!text) return { ok: false, reason: 'empty' }
    return { ok: true, title, text: text.slice(0, maxChars), truncated: text.length > maxChars }
  } catch {
    return { ok: false, reason: 'network' }
  } finally {
    clearTimeout(timer)
  }
}
