import { describe, expect, it } from 'vitest'
import {
  parseFolderFile,
  parseItemFile,
  parseTombstone,
  serializeAttachmentSidecar,
  serializeFolderFile,
  serializeItemCardsFile,
  serializeItemFile,
  serializeTombstone,
  sidecarRel,
  splitFrontmatter,
  storedSourcesList,
  type ItemFrontmatter,
} from './vaultFiles'

const UID = 'a1b2c3d4e5f60718'
const OTHER = 'b1b2c3d4e5f60718'

function card(overrides: Partial<ItemFrontmatter> = {}): ItemFrontmatter {
  return {
    id: UID,
    kind: 'memo',
    title: 'Plan',
    completed: false,
    hidden: false,
    favorite: false,
    created: '2025-01-31T09:05:07.123+09:00',
    updated: '2025-01-31T09:05:07.123+09:00',
    ...overrides,
  }
}

function keysOf(fileText: string): string[] {
  return Object.keys(splitFrontmatter(fileText).data)
}

describe('card files', () => {
  it('writes only the keys that hold values, false included', () => {
    const file = serializeItemFile(card({ summary: null, start: null, deps: [], layout: {} }), '')
    expect(keysOf(file)).toEqual(['id', 'kind', 'title', 'completed', 'hidden', 'favorite', 'created', 'updated'])
    expect(file).toMatch(/\nhidden: false\n/)
    expect(file.endsWith('---')).toBe(true)
  })

  it.each<[string, Partial<ItemFrontmatter>, string]>([
    ['year-like title', { title: '2025' }, ''],
    ['title with dashes inside', { title: 'a --- b' }, 'body\n---\nmore'],
    ['todo with links and layout', { kind: 'todo', deps: [OTHER], xlinks: [OTHER], layout: { x: 10, y: -2.5, w: 260 }, calendar: true }, '- [ ] a'],
    ['completed with time', { completed: true, completed_at: '2025-02-01T10:00:00.000+09:00' }, 'x'],
    ['long folded summary', { summary: 'word '.repeat(40).trim() }, ''],
  ])('round-trips a %s', (_name, overrides, body) => {
    const front = card(overrides)
    const parsed = parseItemFile(serializeItemFile(front, body))
    expect(parsed.body).toBe(body)
    expect(parsed.front).toMatchObject(front)
  })

  it.each<[string, string, Partial<ItemFrontmatter>]>([
    ['unquoted numeric title is lost', 'title: 2025', { title: '' }],
    ['quoted boolean is not true', 'completed: "true"', { completed: false }],
    ['unknown kind reads as todo', 'kind: note', { kind: 'todo' }],
    ['non-uid deps dropped', `deps:\n  - nope\n  - ${OTHER}`, { deps: [OTHER] }],
    ['completed_at ignored when open', 'completed_at: 2025-01-01T00:00:00+09:00', { completed_at: null }],
  ])('reads a hand-edited file: %s', (_name, line, expected) => {
    const file = `---\nid: ${UID}\n${line}\n---\n`
    expect(parseItemFile(file).front).toMatchObject(expected)
  })

  it('reads CRLF files and YAML 1.1 timestamps', () => {
    const file = `---\r\nid: ${UID}\r\ntitle: T\r\n---\r\n\r\nbody`
    expect(parseItemFile(file)).toMatchObject({ front: { title: 'T' }, body: 'body' })
    const stamped = `%YAML 1.1\n---\nid: ${UID}\ndue: 2025-02-01\n---\n`
    expect(parseItemFile(`---\nid: ${UID}\ndue: 2025-02-01\ncreated: 2025-01-31T09:05:07+09:00\n---\n`).front).toMatchObject({
      due: '2025-02-01',
      created: '2025-01-31T09:05:07+09:00',
    })
    expect(parseItemFile(`---\nid: ${UID}\ndue: !!timestamp 2025-02-01\n---\n`).front.due).toBe('2025-02-01')
    expect(() => parseItemFile(stamped)).toThrow('frontmatter가 없습니다')
  })

  it.each([
    ['no block', 'just text', 'frontmatter가 없습니다'],
    ['list instead of mapping', '---\n- a\n---\n', 'frontmatter 형식이 잘못됐습니다'],
    ['empty block', '---\n---\n', 'frontmatter 형식이 잘못됐습니다'],
    ['bad id', '---\nid: 12\n---\n', '잘못된 아이템 id: 12'],
    ['repeated key', `---\nid: ${UID}\nid: ${UID}\n---\n`, 'unique'],
  ])('refuses %s', (_name, file, message) => {
    expect(() => parseItemFile(file)).toThrow(message)
  })
})

describe('folder files', () => {
  it('writes status, drops a zero sort and reads back normalised', () => {
    const file = serializeFolderFile({ id: UID, title: '할일', status: 'active', sort: 0, system: 'inbox', card_w: null })
    expect(keysOf(file)).toEqual(['id', 'title', 'status', 'system'])
    expect(parseFolderFile(file)).toMatchObject({ id: UID, title: '할일', system: 'inbox', status: 'active', card_w: null })
  })

  it.each([
    ['status: paused', { status: 'active' }],
    ['status: archived', { status: 'archived' }],
    ['card_w: 300', { card_w: 300 }],
  ])('reads %s', (line, expected) => {
    expect(parseFolderFile(`---\nid: ${UID}\n${line}\n---\nignored body`)).toMatchObject(expected)
  })

  it('takes only a true collapsed', () => {
    expect(parseFolderFile(`---\nid: ${UID}\ncollapsed: "yes"\n---\n`)).not.toHaveProperty('collapsed')
  })

  it('refuses a folder without a uid', () => {
    expect(() => parseFolderFile('---\nid: x\n---\n')).toThrow('잘못된 폴더 id: x')
  })
})

describe('tombstones', () => {
  it('round-trips compact JSON and refuses unknown types', () => {
    const text = serializeTombstone({ type: 'item', deleted_at: '2025-01-31T09:05:07.123+09:00' })
    expect(text).toBe('{"type":"item","deleted_at":"2025-01-31T09:05:07.123+09:00"}')
    expect(parseTombstone(text)).toEqual({ type: 'item', deleted_at: '2025-01-31T09:05:07.123+09:00' })
    expect(parseTombstone('{"type":"folder","deleted_at":"x"}')).toBeNull()
    expect(parseTombstone('not json')).toBeNull()
  })
})

describe('side files', () => {
  it('search-card file lists the cards in order with every member', () => {
    const text = serializeItemCardsFile(UID, [
      { keyword: 'k', title: 't', summary: 's', query: 'q', sources: [{ title: 'a', url: 'u' }], created: null },
    ])
    expect(text).toBe(JSON.stringify({ item: UID, cards: [{ keyword: 'k', title: 't', summary: 's', query: 'q', sources: [{ title: 'a', url: 'u' }], created: null }] }, null, 2))
  })

  it.each([
    ['[{"title":"a","url":"u"}]', [{ title: 'a', url: 'u' }]],
    ['not json', []],
    ['{"title":"a"}', []],
    [null, []],
  ])('stored sources %s', (stored, expected) => expect(storedSourcesList(stored)).toEqual(expected))

  it('sidecar writes every member in order, absent ones as null', () => {
    const sidecar = JSON.parse(serializeAttachmentSidecar({ id: UID, mime: 'image/png', width: 3 }))
    expect(Object.entries(sidecar).filter(([, value]) => value !== null)).toEqual([['id', UID], ['mime', 'image/png'], ['width', 3]])
    expect(Object.keys(sidecar)[13]).toBe('created')
  })

  it.each([
    ['attachments/2025-01/a.png', 'attachments/2025-01/a.json'],
    ['attachments/2025-01/a.tar.webp', 'attachments/2025-01/a.tar.json'],
    ['attachments/2025-01/a', null],
    ['attachments/2025-01/a.json', null],
  ])('sidecar of %s', (display, expected) => expect(sidecarRel(display)).toBe(expected))
})
