/// Paths, names and identifiers inside the vault.
import { toHex } from './hex'
import { sha256HexOfBytes } from './sha256'

export const UID_RE = /^[0-9a-f]{16}$/
export const INBOX_PROJECT_UID = '0000000000000001'
export const INBOX_FOLDER_TITLE = '할일'
export const VIRTUAL_REL_PREFIX = '$'
export const FOLDER_META_NAME = '_folder.md'
export const SLUG_MAX = 50

const UID_BYTES = 8
// Random bytes are drawn for many uids at once: each draw has a fixed cost that an import or a run of
// new cards would otherwise pay per uid.
const uidPool = new Uint8Array(UID_BYTES * 512)
let uidPoolUsed = uidPool.length

/// A new uid: 16 lowercase hexadecimal digits from 8 random bytes.
export function newUid(): string {
  if (uidPoolUsed === uidPool.length) {
    crypto.getRandomValues(uidPool)
    uidPoolUsed = 0
  }
  uidPoolUsed += UID_BYTES
  return toHex(uidPool.subarray(uidPoolUsed - UID_BYTES, uidPoolUsed))
}

/// The file-name form of a title: forbidden characters to spaces, white space runs to "-", 50 code points.
export function slugForTitle(title: string): string {
  const spaced = title.replace(/[/\\:*?"<>|\u0000-\u001f]/g, ' ')
  const dashed = spaced.trim().replace(/\s+/gu, '-')
  // Fewer UTF-16 units than the limit are fewer code points too.
  const cut = dashed.length <= SLUG_MAX ? dashed : Array.from(dashed).slice(0, SLUG_MAX).join('')
  const stripped = cut.replace(/^[.-]+/, '').replace(/[.-]+$/, '')
  return stripped || 'untitled'
}

export function itemFileName(title: string, uid: string): string {
  return `${slugForTitle(title)}.${uid}.md`
}

export function folderDirName(name: string, uid: string): string {
  return `${slugForTitle(name)}.${uid}`
}

/// The uid at the end of a folder directory's name, or null.
export function uidFromFolderDirName(name: string): string | null {
  // Read for every file of an import: the last 17 characters are looked at, not searched for.
  const dot = name.length - 17
  if (dot < 0 || name.charCodeAt(dot) !== 0x2e) return null
  const uid = name.slice(dot + 1)
  return UID_RE.test(uid) ? uid : null
}

/// The uid a vault file belongs to, as its name carries it: a card file "<slug>.<uid>.md", a folder
/// file below "<name>.<uid>/", a side file or tombstone "<uid>.json", an attachment's "<id>.<ext>";
/// null for any other path.
export function uidOfRel(rel: string): string | null {
  const slash = rel.lastIndexOf('/')
  const name = rel.slice(slash + 1)
  if (name === FOLDER_META_NAME) return slash < 0 ? null : uidFromFolderDirName(rel.slice(rel.lastIndexOf('/', slash - 1) + 1, slash))
  if (rel.startsWith('notes/')) return name.endsWith('.md') ? uidFromFolderDirName(name.slice(0, -'.md'.length)) : null
  const dot = name.indexOf('.')
  const head = dot < 0 ? name : name.slice(0, dot)
  return UID_RE.test(head) ? head : null
}

export function tombstoneRel(uid: string): string {
  return `.lumoranote/tombstones/${uid}.json`
}

export function cardsRel(uid: string): string {
  return `.lumoranote/cards/${uid}.json`
}

export function summaryRel(uid: string): string {
  return `.lumoranote/summaries/${uid}.json`
}

// Every marker holds it; only ASCII letters match it in any case, as under toLowerCase.
const CONFLICT_WORD = /conflict/i

/// True for a copy made by an outside file-synchronisation tool.
export function isConflictArtifact(rel: string): boolean {
  // Lower-casing every path of a large vault costs more than looking for the word first.
  if (!CONFLICT_WORD.test(rel)) return false
  const lower = rel.toLowerCase()
  return lower.includes('.sync-conflict-') || lower.includes('(conflicted copy') || lower.includes(' conflicted copy)')
}

/// The path with the old prefix replaced when it is the prefix or lies below it.
export function swapRelPrefix(oldPrefix: string, newPrefix: string, rel: string): string {
  if (rel === oldPrefix) return newPrefix
  if (rel.startsWith(oldPrefix + '/')) return newPrefix + rel.slice(oldPrefix.length)
  return rel
}

/// The text with "\", "%" and "_" escaped for LIKE ... ESCAPE '\'.
export function escapeLike(text: string): string {
  return text.replace(/[\\%_]/g, (c) => '\\' + c)
}

const utf8 = new TextEncoder()
// Every vault file is hashed when written; encoding into one reused buffer spares an allocation each.
let encoded = new Uint8Array(4096)

/// Lowercase hexadecimal SHA-256 of the text's UTF-8 bytes.
export function sha256Hex(text: string): string {
  // A UTF-16 unit never takes more than three UTF-8 bytes.
  if (encoded.length < text.length * 3) encoded = new Uint8Array(text.length * 3)
  const { written } = utf8.encodeInto(text, encoded)
  return sha256HexOfBytes(encoded.subarray(0, written))
}

/// The shell's path rule on the page's side: true when the vault-relative path is one the vault
/// commands accept, with no way out of the vault (no "..", no absolute or drive path, no backslash
/// or NUL, no leading "."). Paths taken from note text are checked with it before any read.
export function isVaultRel(rel: string): boolean {
  if (rel === '' || rel.startsWith('/') || /^[A-Za-z]:/.test(rel) || /[\\\0]/.test(rel)) return false
  const parts = rel.split('/')
  return parts[0] !== '.' && !parts.includes('..')
}
