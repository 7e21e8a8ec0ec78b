/// Names of attachment files: the supported image types, month folders, and the files and addresses
/// of one attachment.
import { pad2 } from '../localTime'

/// The file extension of each supported image type.
export const EXT_BY_MIME: Readonly<Record<string, string>> = {
  'image/png': 'png',
  'image/jpeg': 'jpg',
  'image/webp': 'webp',
  'image/gif': 'gif',
  'image/svg+xml': 'svg',
}

/// The vault folder of attachment files, one month folder below it per upload month.
export const ATTACHMENTS_DIR = 'attachments'

/// True for the five image types an attachment may have.
export function isSupportedImage(type: string): boolean {
  return Object.hasOwn(EXT_BY_MIME, type)
}

/// "YYYY-MM" of the local date: the month folder of a new attachment.
export function currentMonthDir(now: Date = new Date()): string {
  return `${String(now.getFullYear()).padStart(4, '0')}-${pad2(now.getMonth() + 1)}`
}

/// The files of one attachment, relative to the attachments folder, and the address of its display
/// image in note text.
export interface AttachmentNames {
  id: string
  display: string
  original: string
  sidecar: string
  address: string
}

export function attachmentNames(month: string, id: string, ext: string): AttachmentNames {
  const display = `${month}/${id}.${ext}`
  return { id, display, original: `${month}/${id}.orig.${ext}`, sidecar: `${month}/${id}.json`, address: `/${ATTACHMENTS_DIR}/${display}` }
}

const ADDRESS_RE = /^\/attachments\/(\d{4}-\d{2})\/([0-9a-f]{16})\.([a-z0-9]+)$/i

/// The names behind a display image's address ("/attachments/YYYY-MM/<id>.<ext>", in any case), or
/// null for any other address. The names are lower case, as the shell stores every attachment.
export function namesOfAddress(address: string): AttachmentNames | null {
  const match = ADDRESS_RE.exec(address)
  return match ? attachmentNames(match[1], match[2].toLowerCase(), match[3].toLowerCase()) : null
}

/// The vault-relative path of a file named relative to the attachments folder.
export function vaultRelOf(name: string): string {
  return `${ATTACHMENTS_DIR}/${name}`
}

/// The markdown image link of an address; the alt text is the file name without the characters
/// that would end it early, or "image".
export function imageMarkdown(name: string, address: string): string {
  const alt = name.replace(/[[\]\\\r\n]/g, ' ').trim() || 'image'
  return `![${alt}](${address})`
}
