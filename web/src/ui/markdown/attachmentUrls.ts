/// Attachment images in note text: "/attachments/<month>/<file>" addresses mapped to asset URLs.
import { vaultRoot } from '../../data/vaultBridge'
import { convertFileSrc } from '../../host/convertFileSrc'

/// How note text refers to a file below the vault's attachments folder.
export const ATTACH_PREFIX = '/attachments/'

/// The address to show and the address of the full-size original. Both are empty for an
/// attachment address that leads out of the attachments folder: such an image gets no source.
export interface ResolvedAttachment {
  display: string
  original: string
}

let vaultRootCache: string | null = null

/// Caches the vault root for later renders. Never fails: without a root, attachment addresses
/// stay as written.
export async function initAttachmentRendering(): Promise<void> {
  try {
    vaultRootCache = await vaultRoot()
  } catch {
    vaultRootCache = null
  }
}

/// The root attachment addresses resolve against now; null while unknown.
export function attachmentRoot(): string | null {
  return vaultRootCache
}

/// Forgets the cached root; for tests.
export function resetAttachmentRenderingForTests(): void {
  vaultRootCache = null
}

function decodeAddress(rest: string): string {
  try {
    return decodeURI(rest)
  } catch {
    return rest
  }
}

// Note text comes from sync and shared notes too, so a decoded "../" (or "%2e%2e/") must not lead
// out of the attachments folder. Returns the path below it, or null when it escapes or names nothing.
function pathInsideAttachments(decoded: string): string | null {
  if (decoded.includes('\0')) return null
  const kept: string[] = []
  for (const part of decoded.split(/[\\/]/)) {
    if (part === '' || part === '.') continue
    if (part === '..') {
      if (kept.length === 0) return null
      kept.pop()
    } else {
      // A drive ("C:") as a component would make the path absolute on Windows.
      if (kept.length === 0 && /^[A-Za-z]:$/.test(part)) return null
      kept.push(part)
    }
  }
  return kept.length > 0 ? kept.join('/') : null
}

/// "2025-01/ab12.png" -> "2025-01/ab12.orig.png": where a downscaled image keeps its original.
export function originalPathOf(path: string): string {
  return path.replace(/\.([A-Za-z0-9]+)$/, '.orig.$1')
}

/// Maps an image address of note text to what the page loads; null when it is no attachment
/// address (web images and the like stay as they are).
export function resolveAttachmentUrl(src: string): ResolvedAttachment | null {
  if (!src.startsWith(ATTACH_PREFIX)) return null
  const path = pathInsideAttachments(decodeAddress(src.slice(ATTACH_PREFIX.length)))
  if (path === null) return { display: '', original: '' }
  const original = originalPathOf(path)
  if (vaultRootCache === null) return { display: src, original: ATTACH_PREFIX + original }
  const root = vaultRootCache.endsWith('/') ? vaultRootCache : vaultRootCache + '/'
  return {
    display: convertFileSrc(root + 'attachments/' + path),
    original: convertFileSrc(root + 'attachments/' + original),
  }
}
