/// The shell's vault commands over a temporary folder, with the shell's path rule and error texts,
/// for Node-side tests.
import { hash } from 'node:crypto'
import fs from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import type BetterSqlite3 from 'better-sqlite3'
import { NOT_A_FILE, NOT_FOUND } from '../invoke'

export interface FakeVault {
  /// The vault root (a temporary folder).
  root: string
  handles(cmd: string): boolean
  invoke(cmd: string, payload: unknown, headers: Record<string, string>): Promise<unknown>
  /// The file's text below the root, or null; for a test's own checks.
  readText(rel: string): string | null
  dispose(): void
}

const SUBFOLDERS = ['notes', 'attachments', '.lumoranote/tombstones', '.lumoranote/cards']
const ATTACHMENT_RE = /^\d{4}-\d{2}\/[0-9a-f]{16}(?:\.orig)?\.(?:jpeg|webp|png|jpg|gif|svg)$/

const PATH_NEEDS_CARE = /\/\/|\/$|(?:^|\/)\.\.?(?:\/|$)/

/// The path below the root that `rel` names, or the shell's refusal.
export function resolveVaultRel(root: string, rel: string): string {
  const refuse = () => {
    throw `잘못된 vault 경로입니다: ${rel}`
  }
  if (rel === '' || rel.startsWith('/') || /^[A-Za-z]:/.test(rel) || /[\\\0]/.test(rel)) refuse()
  // Names without empty, "." or ".." parts, as the page writes them, need no normalising.
  if (!PATH_NEEDS_CARE.test(rel)) return `${root}/${rel}`
  const parts: string[] = []
  rel.split('/').forEach((part, index) => {
    if (part === '..') refuse()
    if (part === '.') {
      if (index === 0) refuse()
      return
    }
    if (part !== '') parts.push(part)
  })
  return path.join(root, ...parts)
}

/// The entry of the file under the name `rel`.
function entryAt(file: string, rel: string) {
  const status = fs.statSync(file)
  return { rel, mtime_ms: Math.floor(status.mtimeMs), size: status.size }
}

function entryOf(root: string, file: string) {
  return entryAt(file, path.relative(root, file).split(path.sep).join('/'))
}

/// The batch read's raw answer as the shell lays it out: the index's length, the JSON index with
/// each text's UTF-16 length, then the texts' bytes back to back.
function entriesAnswer(files: ({ mtime_ms: number; size: number; text: string } | null)[]): ArrayBuffer {
  const index = Buffer.from(JSON.stringify(files.map((file) => file && [file.mtime_ms, file.size, hash('sha256', file.text), file.text.length])))
  const texts = Buffer.from(files.map((file) => file?.text ?? '').join(''))
  const answer = new Uint8Array(4 + index.length + texts.length)
  new DataView(answer.buffer).setUint32(0, index.length, true)
  answer.set(index, 4)
  answer.set(texts, 4 + index.length)
  return answer.buffer
}

function readUtf8(file: string, rel: string): string | null {
  let bytes: Buffer
  try {
    bytes = fs.readFileSync(file)
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code === 'ENOENT') return null
    throw `파일 읽기 실패(${rel}): ${(error as Error).message}`
  }
  try {
    // The shell answers the text as it is, a leading byte-order mark included.
    return new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes)
  } catch {
    throw `파일 읽기 실패(${rel}): stream did not contain valid UTF-8`
  }
}

// Links are followed as the shell follows them; one back into a folder being listed, or one that
// leads nowhere, is passed over.
function listFiles(root: string, folder: string, out: string[], chain: string[] = [fs.realpathSync(folder)]): void {
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const full = path.join(folder, entry.name)
    let kind: fs.Dirent | fs.Stats = entry
    if (entry.isSymbolicLink()) {
      try {
        kind = fs.statSync(full)
      } catch {
        continue
      }
    }
    if (kind.isDirectory()) {
      const real = fs.realpathSync(full)
      if (!chain.includes(real)) listFiles(root, full, out, [...chain, real])
    } else if (kind.isFile() && !entry.name.endsWith('.part')) out.push(full)
  }
}

interface IndexedFile {
  rel_path: string
  mtime_ms: unknown
  size: unknown
}

/// As the shell compares a scan with the vault index: the files without a row or with another time
/// or size, and the indexed paths without a file.
function indexChanges(entries: { rel: string; mtime_ms: number; size: number }[], rows: IndexedFile[]) {
  const unmatched = new Map(rows.map((row) => [row.rel_path, row]))
  const changed: string[] = []
  const indexed: string[] = []
  for (const entry of entries) {
    const row = unmatched.get(entry.rel)
    unmatched.delete(entry.rel)
    if (row && row.mtime_ms === entry.mtime_ms && row.size === entry.size) continue
    changed.push(entry.rel)
    if (row) indexed.push(entry.rel)
  }
  return { changed, indexed, missing: [...unmatched.keys()] }
}

// The C library's texts for the failures a delete meets, as the shell's error texts carry them.
const SYSTEM_TEXTS: Record<string, string> = {
  EISDIR: 'Is a directory',
  ENOTDIR: 'Not a directory',
  ELOOP: 'Too many levels of symbolic links',
  EACCES: 'Permission denied',
  EPERM: 'Operation not permitted',
  EBUSY: 'Device or resource busy',
  EROFS: 'Read-only file system',
}

function systemText(error: unknown): string {
  const code = (error as NodeJS.ErrnoException).code ?? ''
  return SYSTEM_TEXTS[code] ?? (error as Error).message
}

function errnoError(code: string): NodeJS.ErrnoException {
  return Object.assign(new Error(code), { code })
}

/// Unlinks the file itself, a link included. Like the shell, it walks to the file's folder without
/// following links in between.
function unlinkInVault(root: string, file: string): void {
  const parts = path.relative(root, file).split(path.sep)
  let folder = root
  for (const part of parts.slice(0, -1)) {
    folder = path.join(folder, part)
    if (fs.lstatSync(folder, { throwIfNoEntry: false })?.isSymbolicLink()) throw errnoError('ELOOP')
  }
  fs.unlinkSync(file)
}

/// Removes the folders a delete emptied, upwards, keeping the root and the folders directly in it.
function removeEmptiedParents(root: string, file: string): void {
  for (let folder = path.dirname(file); path.dirname(folder).startsWith(root + path.sep); folder = path.dirname(folder)) {
    try {
      fs.rmdirSync(folder)
    } catch {
      return
    }
  }
}

function args(payload: unknown): Record<string, unknown> {
  return payload !== null && typeof payload === 'object' && !(payload instanceof ArrayBuffer) ? (payload as Record<string, unknown>) : {}
}

function text(payload: unknown, key: string, cmd: string): string {
  const value = args(payload)[key]
  if (value === undefined) throw `invalid args \`${key}\` for command \`${cmd}\`: command ${cmd} missing required key ${key}`
  if (typeof value !== 'string') throw `invalid args \`${key}\` for command \`${cmd}\`: invalid type: expected a string`
  return value
}

const INDEX_UPSERT =
  'INSERT OR REPLACE INTO vault_index (rel_path, uid, entity_type, mtime_ms, size, last_hash) VALUES (?, ?, ?, ?, ?, ?)'

interface IndexRecord {
  uid: string
  entity_type: string
  replaces: string | null
}

function indexRecord(payload: unknown): IndexRecord | null {
  const index = args(payload).index
  if (index === undefined || index === null) return null
  const record = args(index)
  const filled = (value: unknown) => typeof value === 'string' && value !== ''
  if (typeof index !== 'object' || !filled(record.uid) || !filled(record.entity_type))
    throw 'invalid args `index` for command `vault_write`: expected the texts uid and entity_type'
  if (record.replaces !== undefined && record.replaces !== null && typeof record.replaces !== 'string')
    throw 'invalid args `index` for command `vault_write`: expected replaces to be a path'
  return { uid: String(record.uid), entity_type: String(record.entity_type), replaces: (record.replaces as string | undefined) ?? null }
}

/// A fresh vault in a temporary folder. `database` is the application database that `vault_write`
/// records index rows in, as the shell does.
export function createFakeVault(database?: () => BetterSqlite3.Database): FakeVault {
  const base = fs.mkdtempSync(path.join(tmpdir(), 'orvane-fake-vault-'))
  const root = path.join(base, 'vault')
  const resetFlag = path.join(base, 'vault-reset.flag')
  const ensureRoot = () => SUBFOLDERS.forEach((folder) => fs.mkdirSync(path.join(root, folder), { recursive: true }))

  // One statement and one transaction function per database, made at its first indexed write.
  type RecordAndRename = (row: unknown[], part: string, target: string) => void
  const recorders = new WeakMap<BetterSqlite3.Database, RecordAndRename>()
  const recorder = (db: BetterSqlite3.Database): RecordAndRename => {
    let record = recorders.get(db)
    if (!record) {
      const upsert = db.prepare(INDEX_UPSERT)
      // As in the shell, the row goes in before the rename and a failed rename undoes it.
      record = db.transaction((row: unknown[], part: string, target: string) => {
        upsert.run(row)
        fs.renameSync(part, target)
      }) as RecordAndRename
      recorders.set(db, record)
    }
    return record
  }

  const commands: Record<string, (payload: unknown, headers: Record<string, string>) => unknown> = {
    vault_root: () => {
      ensureRoot()
      return root
    },
    vault_read: (payload) => {
      const rel = text(payload, 'rel', 'vault_read')
      return readUtf8(resolveVaultRel(root, rel), rel)
    },
    vault_scan: (payload) => {
      const against = args(payload).against ?? null
      if (against !== null && typeof against !== 'string')
        throw 'invalid args `against` for command `vault_scan`: invalid type: expected a string'
      if (against !== null && against !== 'vault_index')
        throw 'invalid args `against` for command `vault_scan`: expected "vault_index"'
      ensureRoot()
      const files: string[] = []
      listFiles(root, root, files)
      const entries = files.sort().map((file) => entryOf(root, file))
      if (against !== 'vault_index') return entries
      if (!database) throw 'vault index unavailable: the database is not open'
      return indexChanges(entries, database().prepare('SELECT rel_path, mtime_ms, size FROM vault_index').all() as IndexedFile[])
    },
    vault_write: (payload, headers) => {
      const rel = text(payload, 'rel', 'vault_write')
      const content = text(payload, 'content', 'vault_write')
      const index = indexRecord(payload)
      const target = resolveVaultRel(root, rel)
      const part = target + '.part'
      // The folder is made only when it is missing: most writes go to a folder that exists.
      try {
        fs.writeFileSync(part, content)
      } catch (error) {
        if ((error as NodeJS.ErrnoException).code !== 'ENOENT') throw error
        fs.mkdirSync(path.dirname(target), { recursive: true })
        fs.writeFileSync(part, content)
      }
      if (!index) {
        fs.renameSync(part, target)
        // The shell answers the path as it was asked.
        return entryAt(target, rel)
      }
      if (!database) throw 'vault index unavailable: the database is not open'
      const db = database()
      const entry = entryAt(part, rel)
      const row = [rel, index.uid, index.entity_type, BigInt(entry.mtime_ms), BigInt(entry.size), hash('sha256', content)]
      try {
        recorder(db)(row, part, target)
      } catch (error) {
        fs.rmSync(part, { force: true })
        throw `파일 저장 실패: ${error instanceof Error ? error.message : String(error)}`
      }
      if (index.replaces !== null && index.replaces !== rel) {
        commands.vault_delete({ rel: index.replaces }, headers)
        db.prepare('DELETE FROM vault_index WHERE rel_path = ?').run(index.replaces)
      }
      return entry
    },
    vault_rename: (payload) => {
      const from = text(payload, 'from', 'vault_rename')
      const to = text(payload, 'to', 'vault_rename')
      const source = resolveVaultRel(root, from)
      const target = resolveVaultRel(root, to)
      fs.mkdirSync(path.dirname(target), { recursive: true })
      try {
        fs.renameSync(source, target)
      } catch (error) {
        throw `이동 실패(${from} → ${to}): ${(error as Error).message}`
      }
      return null
    },
    vault_delete: (payload) => {
      const rel = text(payload, 'rel', 'vault_delete')
      const target = resolveVaultRel(root, rel)
      try {
        unlinkInVault(root, target)
      } catch (error) {
        if ((error as NodeJS.ErrnoException).code === 'ENOENT') return null
        throw `파일 삭제 실패(${rel}): ${systemText(error)}`
      }
      removeEmptiedParents(root, target)
      return null
    },
    vault_delete_dir: (payload) => {
      const rel = text(payload, 'rel', 'vault_delete_dir')
      fs.rmSync(resolveVaultRel(root, rel), { recursive: true, force: true })
      return null
    },
    vault_read_entries: (payload) => {
      const rels = args(payload).rels
      if (!Array.isArray(rels) || rels.some((rel) => typeof rel !== 'string'))
        throw 'invalid args `rels` for command `vault_read_entries`: invalid type: expected a sequence of strings'
      return entriesAnswer((rels as string[]).map((rel) => {
        const file = resolveVaultRel(root, rel)
        const content = readUtf8(file, rel)
        if (content === null) return null
        const { mtime_ms, size } = entryOf(root, file)
        return { mtime_ms, size, text: content }
      }))
    },
    vault_read_bytes: (payload) => {
      const rel = text(payload, 'rel', 'vault_read_bytes')
      const file = resolveVaultRel(root, rel)
      if (!fs.existsSync(file)) throw { message: `파일이 없습니다: ${rel}`, code: NOT_FOUND }
      if (fs.statSync(file).isDirectory()) throw { message: '파일 읽기 실패: Is a directory', code: NOT_A_FILE }
      const bytes = fs.readFileSync(file)
      return bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength)
    },
    vault_prune_empty_dirs: () => 0,
    vault_reset_pending: () => fs.existsSync(resetFlag),
    vault_clear_reset_flag: () => {
      fs.rmSync(resetFlag, { force: true })
      return null
    },
    vault_migrate_attachments: () => false,
    save_attachment: (payload, headers) => {
      let rel: string
      let bytes: Buffer
      if (payload instanceof ArrayBuffer) {
        const header = headers['rel-path']
        if (!header) throw 'rel-path 헤더가 없습니다'
        rel = header
        bytes = Buffer.from(payload)
      } else {
        rel = String(args(payload).rel_path ?? '')
        bytes = Buffer.from(String(args(payload).data_base64 ?? ''), 'base64')
      }
      if (!ATTACHMENT_RE.test(rel)) throw `잘못된 첨부 경로입니다: ${rel}`
      if (bytes.length === 0) throw '빈 파일은 저장할 수 없습니다'
      const target = path.join(root, 'attachments', rel)
      if (fs.existsSync(target)) throw '동일한 이름의 첨부가 이미 존재합니다'
      fs.mkdirSync(path.dirname(target), { recursive: true })
      fs.writeFileSync(target, bytes, { flag: 'wx' })
      return rel
    },
  }

  return {
    root,
    handles: (cmd) => cmd in commands,
    invoke: async (cmd, payload, headers) => {
      const command = commands[cmd]
      if (!command) throw `Command ${cmd} not found`
      try {
        return command(payload, headers)
      } catch (error) {
        throw error instanceof Error ? error.message : error
      }
    },
    readText: (rel) => readUtf8(resolveVaultRel(root, rel), rel),
    dispose: () => fs.rmSync(base, { recursive: true, force: true }),
  }
}
