import { createHash } from 'node:crypto'
import { describe, expect, it } from 'vitest'
import { toHex } from './hex'
import { isConflictArtifact, newUid, sha256Hex, slugForTitle, swapRelPrefix, uidFromFolderDirName, uidOfRel, UID_RE } from './vaultNames'
import { dbTimeToMs, msToRfc3339, rfc3339ToDbTime, rfc3339ToMs } from './vaultTime'

describe('names', () => {
  it.each([
    ['a/b: c?', 'a-b-c'],
    ['.-.-', 'untitled'],
    ['', 'untitled'],
    ['  two   words  ', 'two-words'],
    ['가'.repeat(60), '가'.repeat(50)],
    ['x'.repeat(49) + ' y', 'x'.repeat(49)],
    ['tab\there\u3000wide', 'tab-here-wide'],
  ])('slug of %j', (title, slug) => {
    expect(slugForTitle(title)).toBe(slug)
  })

  it.each([
    ['notes/Work.0123456789abcdef/plan.00000000000000a1.md', '00000000000000a1'],
    ['notes/Work.0123456789abcdef/Sub.00000000000000b1/_folder.md', '00000000000000b1'],
    ['.lumoranote/cards/00000000000000c1.json', '00000000000000c1'],
    ['.lumoranote/tombstones/00000000000000c1.json', '00000000000000c1'],
    ['attachments/2026-03/00aa00aa00aa00aa.orig.png', '00aa00aa00aa00aa'],
    ['attachments/2026-03', null],
    ['notes/Work.0123456789abcdef/readme.txt', null],
    ['_folder.md', null],
  ])('the uid of %s is %s', (rel, uid) => {
    expect(uidOfRel(rel)).toBe(uid)
  })

  it('makes uids and reads them back from directory names', () => {
    expect(newUid()).toMatch(UID_RE)
    // Well past one draw of random bytes: every uid well-formed and none repeated.
    const uids = Array.from({ length: 3000 }, newUid)
    expect(uids.every((uid) => UID_RE.test(uid))).toBe(true)
    expect(new Set(uids).size).toBe(uids.length)
    expect(uidFromFolderDirName('Work.0123456789abcdef')).toBe('0123456789abcdef')
    expect(uidFromFolderDirName('a.b.0123456789abcdef')).toBe('0123456789abcdef')
    expect(uidFromFolderDirName('.0123456789abcdef')).toBe('0123456789abcdef')
    for (const name of ['Work.0123456789ABCDEF', 'Work-0123456789abcdef', '0123456789abcdef', 'Work.0123456789abcde', 'Work.0123456789abcdef.']) {
      expect(uidFromFolderDirName(name)).toBeNull()
    }
    expect(toHex(new Uint8Array([0, 15, 255]))).toBe('000fff')
  })

  it.each([
    ['notes/a.sync-conflict-2025.md', true],
    ['notes/a (Conflicted Copy 2).md', true],
    ['notes/a conflicted copy).md', true],
    ['notes/conflicted copy.md', false],
    ['notes/메모 (CONFLICTED COPY).md', true],
    ['notes/a.SYNC-CONFLİCT-2025.md', false],
  ])('conflict copy %s', (rel, conflict) => {
    expect(isConflictArtifact(rel)).toBe(conflict)
  })

  it('swaps a prefix only at a path boundary', () => {
    const prefix = 'notes/a.0000000000000002'
    expect(swapRelPrefix(prefix, 'notes/b', prefix + '/c.md')).toBe('notes/b/c.md')
    expect(swapRelPrefix(prefix, 'notes/b', prefix + 'x/c.md')).toBe(prefix + 'x/c.md')
    expect(swapRelPrefix(prefix, 'notes/b', prefix)).toBe('notes/b')
  })

  it('hashes UTF-8 text', () => {
    expect(sha256Hex('가')).toBe('64ee5293d31bc58b72d76ae9a86a902e90442428e29f24f4ecb257ba841cdd36')
    expect(sha256Hex('')).toBe('e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855')
    // Lengths around the block and padding edges, and a text of many blocks.
    for (const text of ['a'.repeat(55), 'a'.repeat(56), 'b'.repeat(64), '한글 메모 '.repeat(500)]) {
      expect(sha256Hex(text)).toBe(createHash('sha256').update(text, 'utf8').digest('hex'))
    }
  })
})

describe('time forms', () => {
  const offsetMinutes = -new Date(2025, 0, 31).getTimezoneOffset()
  const expectedOffset = `${offsetMinutes >= 0 ? '+' : '-'}${String(Math.floor(Math.abs(offsetMinutes) / 60)).padStart(2, '0')}:${String(Math.abs(offsetMinutes) % 60).padStart(2, '0')}`

  it('reads both database forms as local time', () => {
    const local = new Date(2025, 0, 31, 9, 5, 7).getTime()
    expect(dbTimeToMs('2025-01-31 09:05:07')).toBe(local)
    expect(dbTimeToMs('2025-01-31T09:05:07.123000')).toBe(local + 123)
    expect(dbTimeToMs('')).toBeNull()
    expect(dbTimeToMs('yesterday')).toBeNull()
  })

  it('writes the local offset and reads any offset', () => {
    const ms = new Date(2025, 0, 31, 9, 5, 7, 45).getTime()
    expect(msToRfc3339(ms)).toBe(`2025-01-31T09:05:07.045${expectedOffset}`)
    expect(rfc3339ToMs(msToRfc3339(ms))).toBe(ms)
    expect(rfc3339ToMs('2025-01-31T00:00:00.000Z')).toBe(Date.UTC(2025, 0, 31))
    expect(rfc3339ToDbTime(msToRfc3339(ms))).toBe('2025-01-31T09:05:07.045000')
    expect(rfc3339ToMs('2025-01-31')).toBeNull()
  })
})
