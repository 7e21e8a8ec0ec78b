/// File names of exported images: note images after their title, attachments after their stored
/// original name, their alt text or their address.
import { EXT_BY_MIME as STORED_EXT_BY_MIME } from './attachmentNames'

// Exports also name the non-standard "image/jpg" some sources report.
const EXT_BY_MIME: Readonly<Record<string, string>> = { ...STORED_EXT_BY_MIME, 'image/jpg': 'jpg' }

// Characters no file system of the users takes in a name.
const FORBIDDEN = /[\\/:*?"<>|]/g
const HAS_EXT = /\.[A-Za-z0-9]+$/

/// The PNG name of a note image: its title, or "메모" for a blank one.
export function noteImageFileName(title: string): string {
  return `${(title || '메모').replace(FORBIDDEN, '_')}.png`
}

export interface AttachmentNameSource {
  originalName?: string | null
  alt?: string | null
  url: string
  mime?: string | null
}

function decodedBaseName(url: string): string {
  let decoded = url
  try {
    decoded = decodeURIComponent(url)
  } catch {
    // A malformed escape: the undecoded address still names the file.
  }
  return decoded.slice(decoded.lastIndexOf('/') + 1)
}

/// The name an exported attachment is saved under, with the extension of its type when it has none.
export function attachmentExportFileName(source: AttachmentNameSource): string {
  const chosen = [source.originalName?.trim(), source.alt?.trim(), decodedBaseName(source.url)].find((name) => name) ?? 'image'
  const name = chosen.replace(FORBIDDEN, '_').replace(/[\r\n]+/g, ' ').trim() || 'image'
  if (HAS_EXT.test(name)) return name
  return `${name}.${EXT_BY_MIME[source.mime ?? ''] ?? 'png'}`
}

/// The 16-digit attachment id of an attachment address (display copy or ".orig." original), or null.
export function attachmentIdFromUrl(url: string): string | null {
  const match = /\/([0-9a-f]{16})(?:\.orig)?\.[a-z0-9]+$/i.exec(url)
  return match ? match[1] : null
}
