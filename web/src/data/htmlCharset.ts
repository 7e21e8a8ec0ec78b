/// Decoding a web page's bytes: the declared character sets are tried in turn and a decoding that
/// breaks too many characters is refused, so pages that lie about their encoding still read.

export const BROKEN_RATIO_MAX = 0.1
const HEAD_BYTES = 2048

/// Replacement characters over all characters above U+007F; 0 when there are none.
export function brokenRatio(text: string): number {
  let high = 0
  let broken = 0
  for (let at = 0; at < text.length; at++) {
    const code = text.charCodeAt(at)
    if (code <= 0x7f) continue
    high++
    if (code === 0xfffd) broken++
  }
  return high === 0 ? 0 : broken / high
}

/// The charset of the first meta tag that names one (its charset attribute, or "charset=" inside its
/// content attribute), lower-cased; null when none does.
export function sniffMetaCharset(head: string): string | null {
  for (const match of head.matchAll(/<meta\b[^>]*>/gi)) {
    const tag = match[0]
    const direct = /\bcharset\s*=\s*["']?\s*([\w.:-]+)/i.exec(tag)
    if (direct) return direct[1].toLowerCase()
  }
  return null
}

function contentTypeCharset(contentType: string | null): string | null {
  const match = /charset\s*=\s*["']?([\w.:-]+)/i.exec(contentType ?? '')
  return match ? match[1].toLowerCase() : null
}

/// A decoder for the label, or null when the platform does not know it.
export function decoderFor(label: string, options?: TextDecoderOptions): TextDecoder | null {
  try {
    return new TextDecoder(label, options)
  } catch {
    // A label the platform does not know.
    return null
  }
}

/// The page as text with the character set that read it, or null when no candidate reads it cleanly.
export function decodeHtmlBytes(bytes: Uint8Array, contentType: string | null): { html: string; charset: string } | null {
  const head = new TextDecoder('latin1').decode(bytes.subarray(0, HEAD_BYTES))
  const candidates = [contentTypeCharset(contentType), sniffMetaCharset(head), 'utf-8'].filter(
    (label, index, all): label is string => label !== null && all.indexOf(label) === index,
  )
  for (const charset of candidates) {
    const decoder = decoderFor(charset)
    if (!decoder) continue
    const html = decoder.decode(bytes)
    if (brokenRatio(html) < BROKEN_RATIO_MAX) return { html, charset }
  }
  return null
}
