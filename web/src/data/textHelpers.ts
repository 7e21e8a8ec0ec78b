/// Pure text functions shared by the data core, search and views.
import { stripDoneComments } from './checklist'

const NAMED_ENTITIES: Record<string, string> = {
  quot: '"',
  amp: '&',
  lt: '<',
  gt: '>',
  apos: "'",
  nbsp: ' ',
  middot: '\u00B7',
  hellip: '\u2026',
  ndash: '\u2013',
  mdash: '\u2014',
  lsquo: '\u2018',
  rsquo: '\u2019',
  ldquo: '\u201C',
  rdquo: '\u201D',
}

/// Plain text from web-page or AI text: tags removed, entities decoded, spaces collapsed, trimmed.
export function cleanWebText(text: string | null | undefined): string {
  const withoutTags = (text ?? '').replace(/<[^>]*>/g, '')
  const decoded = withoutTags.replace(/&(#x[0-9a-f]+|#[0-9]+|[a-z]+);/gi, (whole, body: string) => {
    if (body[0] === '#') {
      const code = body[1] === 'x' || body[1] === 'X' ? parseInt(body.slice(2), 16) : parseInt(body.slice(1), 10)
      return code >= 1 && code <= 0x10ffff ? String.fromCodePoint(code) : whole
    }
    return NAMED_ENTITIES[body.toLowerCase()] ?? whole
  })
  return decoded.replace(/[ \t]+/g, ' ').trim()
}

/// Markdown in which runs of blank lines survive rendering; fenced code blocks pass unchanged.
export function preserveBlankLines(text: string | null | undefined): string {
  const source = text ?? ''
  const parts: string[] = []
  let rest = source
  for (;;) {
    const open = rest.indexOf('```')
    if (open < 0) {
      parts.push(keepBlankLines(rest))
      break
    }
    parts.push(keepBlankLines(rest.slice(0, open)))
    const close = rest.indexOf('```', open + 3)
    if (close < 0) {
      parts.push(rest.slice(open))
      break
    }
    parts.push(rest.slice(open, close + 3))
    rest = rest.slice(close + 3)
  }
  return parts.join('')
}

function keepBlankLines(stretch: string): string {
  return stretch.replace(/\n((?:[ \t]*\n)+)/g, (_whole, blanks: string) => {
    const count = blanks.split('\n').length - 1
    return '\n\n' + '&nbsp;\n\n'.repeat(count)
  })
}

/// A window of at most `length` characters of the content around the term, with ellipses.
export function buildSnippet(content: string | null | undefined, term: string, length = 80): string {
  const text = stripDoneComments(content ?? '')
  if (!text) return ''
  const at = term ? text.toLowerCase().indexOf(term.toLowerCase()) : -1
  if (at < 0) return text.length > length ? text.slice(0, length) + '…' : text
  const start = Math.max(0, at - Math.floor(length / 2))
  const end = Math.min(text.length, start + length)
  return (start > 0 ? '…' : '') + text.slice(start, end) + (end < text.length ? '…' : '')
}

/// The URLs of the markdown image links, in order, duplicates kept.
export function extractImageUrls(markdown: string | null | undefined): string[] {
  const urls: string[] = []
  for (const match of (markdown ?? '').matchAll(/!\[[^\]]*\]\(\s*([^\s)]*)/g)) {
    if (match[1]) urls.push(match[1])
  }
  return urls
}
