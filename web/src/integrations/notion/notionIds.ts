/// Notion page ids and addresses: recognising them in pasted text and building canonical addresses.
import { NOTION_CANONICAL_HOST, NOTION_WEB_DOMAINS } from './notionConfig'

const HEX32 = /^[0-9a-f]{32}$/i
const ID_IN_PATH = /([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}|[0-9a-f]{32})(?=[/?#]|$)/i

function isNotionHost(host: string): boolean {
  const lower = host.toLowerCase()
  return NOTION_WEB_DOMAINS.some((domain) => lower === domain || lower.endsWith(`.${domain}`))
}

/// The page id (32 lower-case hexadecimal digits) of a bare id, a dashed id or a Notion page address;
/// null for anything else.
export function normalizeNotionPageId(text: string): string | null {
  const trimmed = text.trim()
  const bare = trimmed.replace(/-/g, '')
  if (HEX32.test(bare)) return bare.toLowerCase()
  let url: URL
  try {
    url = new URL(trimmed)
  } catch {
    return null
  }
  if (!isNotionHost(url.hostname)) return null
  const fromQuery = url.searchParams.get('p') ?? ''
  if (HEX32.test(fromQuery)) return fromQuery.toLowerCase()
  const match = ID_IN_PATH.exec(url.pathname)
  return match ? match[1].replace(/-/g, '').toLowerCase() : null
}

/// The lower-case 8-4-4-4-12 form of a 32-digit id.
export function toDashedUuid(id: string): string {
  const hex = id.toLowerCase()
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`
}

/// True for a web address that names a Notion page.
export function isNotionUrl(text: string): boolean {
  return /^https?:/i.test(text.trim()) && normalizeNotionPageId(text) !== null
}

/// The canonical address of a page id.
export function notionUrlFromId(id: string): string {
  return `https://${NOTION_CANONICAL_HOST}/${id}`
}
