import { describe, expect, it } from 'vitest'
import { parse } from 'yaml'
import { parseSimpleMapping } from './simpleYamlMapping'
import { serializeFolderFile, serializeItemFile } from './vaultFiles'

/// The YAML text between a file's front-matter fences.
const yamlOf = (file: string) => file.slice(4, file.indexOf('\n---', 3) + 1)

const WRITTEN_ITEM = yamlOf(serializeItemFile({
  id: 'b00000000000000a', kind: 'todo', title: '메모: 중요, [x] #1', completed: true, completed_at: '2026-03-01T10:00:00.000+09:00',
  hidden: false, favorite: true, summary: 'x'.repeat(100) + ' ' + 'y'.repeat(40), start: '2026-03-01', due: null, calendar: true,
  deps: ['1111111111111111', 'abcdef0123456789'], xlinks: ['abcdef0123456780'], created: '2026-03-01T10:00:00.000+09:00',
  updated: '2026-03-02T00:00:00.000+00:00', layout: { sort: 3, x: 1.5, y: -20, w: 320 },
}, 'body'))
const WRITTEN_FOLDER = yamlOf(serializeFolderFile({ id: 'a00000000000000b', title: 'Folder', status: 'active', sort: 2, collapsed: true,
  card_w: 300, card_h: null, created: '2026-03-01T10:00:00.000+09:00', updated: '2026-03-01T10:00:00.000+09:00' }))

describe('parseSimpleMapping', () => {
  // Each text is read as the YAML library reads it, or left to the library; the third column says which.
  it.each([
    ['written card', WRITTEN_ITEM, false],
    ['written folder', WRITTEN_FOLDER, true],
    ['plain texts', 'id: b00000000000000a\ntitle: 메모 0\nkind: todo\nnote: it\'s a,b x[y] a#b a:b\n', true],
    ['null, booleans and numbers', 'a: ~\nb: null\nc: NULL\nd: True\ne: FALSE\nf: -0\ng: 12\nh: 1.50\ni: -2.25\n', true],
    ['numbers of other forms', 'i: 007\nj: 0x1f\nk: 1e3\nl: .5\nm: +3\nn: 1_000\no: .inf\n', false],
    ['YAML 1.1 words stay texts', 'a: yes\nb: no\nc: on\nd: off\ne: y\n', true],
    ['times', 'a: 2026-03-01T10:00:00.000+09:00\nb: 2026-03-01 10:00:00\nc: 2026-03-01T01:00:00Z\n', true],
    ['bare dates', 'a: 2026-03-01\n', false],
    ['empty values and blocks', 'a:\nb: \nlayout:\n  x: 1\n  y: ~\ndeps:\n  - a1\n  - \nc:\n', true],
    ['indicators', 'a: -x\nb: "q"\nc: \'q\'\nd: !!str 1\ne: &x 1\nf: *x\ng: |\n  text\nh: [1]\ni: {a: 1}\nj: %x\nk: @x\n', false],
    ['comments and spacing', '# c\na: 1 # c\nb:  two\nc: x \nd :1\n', false],
    ['folded and nested deeper', 'a: one\n  two\nb:\n    c: 1\nd:\n- x\ne:\n  f:\n    g: 1\n', false],
    ['mixed blocks and odd keys', 'a:\n  - x\n  b: 1\n__proto__: x\ntrue: 1\nKey: 1\n', false],
    ['duplicate keys', 'a: 1\na: 2\n', false],
    ['keys up to the library\'s limit', `${'k'.repeat(1024)}: 1\n`, true],
    ['keys beyond it', `${'k'.repeat(1025)}: 1\nlayout:\n  ${'k'.repeat(1030)}: 1\n`, false],
    ['control characters', 'a: x\u0001y\nb: x\ty\nc: x\\ny\r\n', false],
    ['a number before a carriage return', 'a: 1\r\n', false],
    ['DEL', 'a: x\u007f\n', false],
    ['a byte order mark', 'a: \ufeffx\n', false],
    ['a key at the end of the text', 'a: 1\nb:', true],
    ['an empty line at the end', 'a: 1\n\n', false],
    ['no space after the colon', 'a:1\n', false],
    ['a reserved key first', '__proto__: x\n', false],
    ['an empty nested value', 'layout:\n  x:\n', false],
    ['numbers at the digit limits and near words', 'a: 123456789012345\nb: -1.123456789012345\nc: nULL\nd: tRUE\ne: +\n', true],
    ['a number past the limit', 'a: 1234567890123456\n', false],
    ['a time ending in a colon', 'a: 2026-03-01T10:\n', false],
  ])('%s', (_name, text, readsFast) => {
    const fast = parseSimpleMapping(text)
    expect(fast !== undefined).toBe(readsFast)
    if (fast === undefined) return
    expect(fast).toStrictEqual(parse(text))
  })

  it('reads what the writer writes without the library', () => {
    expect(parseSimpleMapping(WRITTEN_FOLDER)).toBeDefined()
    expect(parseSimpleMapping('id: b00000000000000a\nkind: todo\ntitle: 메모 0\ncompleted: false\nlayout:\n  x: 1.5\ndeps:\n  - abcdef0123456789\n'))
      .toStrictEqual({ id: 'b00000000000000a', kind: 'todo', title: '메모 0', completed: false, layout: { x: 1.5 }, deps: ['abcdef0123456789'] })
  })
})
