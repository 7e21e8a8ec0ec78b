/// The attachment images of a shared note: which vault files an upload takes, and how a received
/// body points its image links at the server's copies.
import { extractImageUrls } from '../textHelpers'
import { isVaultRel } from '../vaultNames'

/// An attachment's address in note text, after percent-decoding.
export const ATTACH_URL_RE = /^\/attachments\/(?:[^/]+\/)*([0-9a-f]{16}\.(?:png|jpg|webp|gif|svg))$/i

export const MIME_BY_EXT: Readonly<Record<string, string>> = {
  png: 'image/png',
  jpg: 'image/jpeg',
  webp: 'image/webp',
  gif: 'image/gif',
  svg: 'image/svg+xml',
}

export interface ShareAttachment {
  url: string
  /// The vault path of the file.
  rel: string
  /// The file name, lower case: the name the server stores it under.
  name: string
  mime: string
}

function decodeUrl(url: string): string {
  try {
    return decodeURIComponent(url)
  } catch {
    return url
  }
}

/// The lower-case file name of an attachment address, or null for any other address.
function attachmentName(decoded: string): string | null {
  const match = ATTACH_URL_RE.exec(decoded)
  return match ? match[1].toLowerCase() : null
}

/// The attachments the content's image links name, each file once, in order of first use. Only
/// paths the vault's path rule accepts are taken, so crafted note text cannot name a file outside it.
export function collectShareAttachments(content: string): ShareAttachment[] {
  const found = new Map<string, ShareAttachment>()
  for (const url of extractImageUrls(content)) {
    const decoded = decodeUrl(url)
    const name = attachmentName(decoded)
    const rel = decoded.slice(1)
    if (!name || found.has(name) || !isVaultRel(rel)) continue
    const ext = name.slice(name.lastIndexOf('.') + 1)
    found.set(name, { url, rel, name, mime: MIME_BY_EXT[ext] })
  }
  return [...found.values()]
}

const IMAGE_LINK_RE = /!\[([^\]]*)\]\(\s*([^\s)]*)([^)]*)\)/g

/// A received body for showing: attachment images that were uploaded load from the server, the
/// others become "(이미지: alt)", or vanish without an alternative text; other links stay.
export function rewriteSharedImageUrls(body: string, shareId: string, serverBase: string, uploadedNames: string[]): string {
  const base = serverBase.replace(/\/+$/, '')
  const uploaded = new Set(uploadedNames.map((name) => name.toLowerCase()))
  return body.replace(IMAGE_LINK_RE, (link, alt: string, url: string, rest: string) => {
    const name = attachmentName(decodeUrl(url))
    if (!name) return link
    if (uploaded.has(name)) return `![${alt}](${base}/api/shares/${encodeURIComponent(shareId)}/files/${name}${rest})`
    return alt ? `(이미지: ${alt})` : ''
  })
}
