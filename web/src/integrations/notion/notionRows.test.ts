import { describe, expect, it } from 'vitest'
import { escapeCell } from './markdownLink'
import { notionColorIndex } from './notionColors'
import type { NotionProperty, NotionRow } from './notionDatabaseModel'
import { normalizeRowCell, normalizeRowValue } from './notionRowCells'
import { findRowsObject, parseMarkdownTableRows, parseQueryRows } from './notionRows'
import { rowsToMarkdownTable } from './notionTable'

const ID = '0123456789abcdef0123456789abcdef'
const OTHER = 'fedcba9876543210fedcba9876543210'
const URL_1 = `https://www.notion.so/${ID}`
const property = (name: string, type: string): NotionProperty => ({ name, type, options: [], readOnly: false })
const PROPERTIES = [property('이름', 'title'), property('완료', 'checkbox'), property('태그', 'multi_select')]
const ROW = { 이름: '보고서', url: URL_1 }

describe('findRowsObject', () => {
  it.each([
    ['a bare list', undefined, JSON.stringify([ROW])],
    ['results', { results: [ROW], has_more: true }, ''],
    ['rows', undefined, JSON.stringify({ rows: [ROW] })],
    ['data.results', { data: { results: [ROW] } }, ''],
    ['data.rows', undefined, JSON.stringify({ data: { rows: [ROW], has_more: false } })],
    ['a block inside text', undefined, `Rows of the view:\n{"note":"no rows here"} {broken} {"results":[${JSON.stringify(ROW)}]} trailing`],
  ])('finds the rows in %s', (_, structured, text) => expect(findRowsObject(structured, text)?.results).toEqual([ROW]))

  it('gives an empty list as no rows, and null when nothing holds rows', () => {
    expect(findRowsObject(undefined, '[]')).toEqual({ results: [] })
    expect(findRowsObject(undefined, '[1, 2]')).toBeNull()
    expect(findRowsObject(undefined, `${'{"x":1} '.repeat(20)}{"results":[]}`)).toBeNull()
    expect(findRowsObject(undefined, '{"a":1} { never closed {"results":[]}')).toBeNull()
  })
})

describe('parseQueryRows', () => {
  it('reads every entry shape: flat fields, a properties object with page_url, an id alone', () => {
    const text = JSON.stringify({
      results: [
        { 이름: '보고서', 완료: '__YES__', 태그: '["a","b"]', url: URL_1 },
        { id: OTHER, properties: { 이름: { type: 'title', title: [{ plain_text: '계획' }] } }, page_url: `https://www.notion.so/Plan-${OTHER}` },
        { id: 'a1b2', 이름: '' },
      ],
      has_more: true,
    })
    const result = parseQueryRows(undefined, text, PROPERTIES)
    expect(result).toMatchObject({ status: 'success', hasMore: true, unparsed: '' })
    expect(result.rows.map((row) => [row.id, row.url, row.values])).toEqual([
      [ID, URL_1, { 이름: '보고서', 완료: '☑', 태그: 'a, b' }],
      [OTHER, `https://www.notion.so/Plan-${OTHER}`, { 이름: '계획' }],
      ['a1b2', '', { 이름: '' }],
    ])
    expect(result.rows[0].cells?.태그.items).toEqual(['a', 'b'])
  })

  it.each([
    ['a non-object entry', { results: [ROW, 'row 2'] }, '행 응답에 올바르지 않은 항목이 있습니다.'],
    ['an entry without values or identity', { results: [{ 이름: '' }] }, '행의 속성과 식별자를 해석하지 못했습니다.'],
  ])('makes the whole answer unparsed for %s', (_, structured, message) =>
    expect(parseQueryRows(structured, '', PROPERTIES)).toEqual({ status: 'unparsed', rows: [], hasMore: false, unparsed: message }),
  )

  it('reads a markdown table, and keeps an unreadable answer as its text', () => {
    const table = `| 이름 | URL | 상태 |\n| :--- | --- | --- |\n| [보고서](${URL_1}) | x | 완료 |\n| 메모 | ${`https://www.notion.so/${OTHER}`} |`
    expect(parseQueryRows(undefined, table, PROPERTIES)).toEqual({
      status: 'success',
      hasMore: false,
      unparsed: '',
      rows: [
        { url: URL_1, id: ID, values: { 이름: '보고서', 상태: '완료' } },
        { url: `https://www.notion.so/${OTHER}`, id: OTHER, values: { 이름: '메모', 상태: '' } },
      ],
    })
    expect(parseQueryRows(undefined, JSON.stringify({ content: table }), PROPERTIES).rows.map((row) => row.id)).toEqual([ID, OTHER])
    expect(parseQueryRows(undefined, '{"note":"none"}', PROPERTIES)).toMatchObject({ status: 'unparsed', unparsed: '{"note":"none"}' })
    expect(parseQueryRows(undefined, '  no rows today  ', PROPERTIES)).toMatchObject({ status: 'unparsed', unparsed: 'no rows today' })
    expect(parseQueryRows(undefined, '', PROPERTIES).unparsed).toBe('노션 행 응답의 구조를 해석하지 못했습니다.')
    expect(parseMarkdownTableRows('| only a header |')).toEqual([])
  })
})

describe('normalizeRowCell and normalizeRowValue', () => {
  it.each<[string, unknown, string, object]>([
    ['a checkbox "__YES__"', '__YES__', 'checkbox', { text: '☑', checked: true }],
    ['a checkbox 0', 0, 'checkbox', { text: '☐', checked: false }],
    ['a wrapped boolean', { type: 'checkbox', checkbox: false }, 'text', { text: '☐', checked: false }],
    ['a multi-select as JSON text', '["긴급","버그"]', 'multi_select', { text: '긴급, 버그', items: ['긴급', '버그'] }],
    ['a multi-select of objects', { type: 'multi_select', multi_select: [{ name: 'A' }, { name: '' }] }, 'text', { text: 'A', items: ['A', ''] }],
    ['a relation as JSON text of addresses', `["${URL_1}"]`, 'relation', { links: [{ label: URL_1, url: URL_1 }] }],
    ['a relation of ids', [{ id: OTHER }], 'relation', { links: [{ label: OTHER, url: `https://www.notion.so/${OTHER}` }] }],
    ['a file', { type: 'files', files: [{ name: 'plan.pdf', file: { url: 'https://files.test/p.pdf' } }] }, 'text', { text: 'plan.pdf', links: [{ label: 'plan.pdf', url: 'https://files.test/p.pdf' }] }],
    ['a date range', { type: 'date', date: { start: '2026-03-01', end: '2026-03-05' } }, 'text', { text: '2026-03-01 ~ 2026-03-05' }],
    ['an address', 'https://example.com/a', 'url', { links: [{ label: 'https://example.com/a', url: 'https://example.com/a' }] }],
    ['text with an address inside', 'see https://example.com', 'text', { text: 'see https://example.com' }],
    ['a number', 42, 'number', { text: '42' }],
  ])('%s', (_, value, type, expected) => {
    const cell = normalizeRowCell(value, type)
    expect(cell).toMatchObject(expected)
    if (!('links' in expected)) expect(cell.links).toBeUndefined()
  })

  it('writes rich text as markdown: a bold linked part, escaped plain parts, and no links beside it', () => {
    const cell = normalizeRowCell(
      [
        { plain_text: '참고 *1* ' },
        { plain_text: '문서', href: 'https://example.com/a b', annotations: { bold: true, italic: true } },
        { text: { content: ' 끝' }, annotations: { strikethrough: true } },
      ],
      'rich_text',
    )
    expect(cell).toEqual({ text: '참고 *1* 문서 끝', items: ['참고 *1* ', '문서', ' 끝'], markdown: '참고 \\*1\\* ***[문서](https://example.com/a%20b)***~~ 끝~~' })
  })

  it.each([
    [undefined, ''],
    [['a', '', 3, true], 'a, 3, true'],
    [{ type: 'rich_text', rich_text: [{ plain_text: 'a' }, { plain_text: 'b' }] }, 'ab'],
    [{ type: 'select', select: { name: '완료' } }, '완료'],
    [{ title: '제목', url: 'https://x' }, '제목'],
    [{ deep: { x: 'y'.repeat(300) } }, JSON.stringify({ deep: { x: 'y'.repeat(300) } }).slice(0, 200)],
  ])('the text of %j is %j', (value, text) => expect(normalizeRowValue(value)).toBe(text))
})

describe('rowsToMarkdownTable and escapeCell', () => {
  const rows: NotionRow[] = [
    {
      url: 'https://www.notion.so/Report (final)-' + ID,
      id: ID,
      values: { 이름: '보고서 | 최종', 메모: 'a | b\n  둘째 줄', 링크: 'x' },
      cells: {
        이름: { text: '보고서 | 최종', items: [] },
        메모: { text: 'a | b\n  둘째 줄', items: [] },
        링크: { text: 'x', items: [], links: [{ label: '문서 [1]', url: 'https://example.com/a b(c)' }, { label: 'b', url: 'https://b.test' }] },
      },
    },
    { url: '', id: '', values: { 이름: '', 메모: '*굵게*' }, cells: { 메모: { text: '굵게', items: [], markdown: '*굵게*' } } },
  ]

  it('writes links, escapes pipes and line breaks, and percent-encodes addresses', () => {
    expect(rowsToMarkdownTable(['이름', '메모', '링크'], rows, '이름').split('\n')).toEqual([
      '| 이름 | 메모 | 링크 |',
      '| --- | --- | --- |',
      `| [보고서 \\| 최종](https://www.notion.so/Report%20%28final%29-${ID}) | a \\| b 둘째 줄 | [문서 \\[1\\]](https://example.com/a%20b%28c%29), [b](https://b.test) |`,
      '|  | *굵게* |  |',
    ])
    expect(rowsToMarkdownTable([], rows, null)).toBe('')
  })

  it('labels a title link without a value "(제목 없음)"', () => {
    expect(rowsToMarkdownTable(['이름'], [{ url: URL_1, id: ID, values: {} }], '이름').split('\n')[2]).toBe(`| [(제목 없음)](${URL_1}) |`)
  })

  it.each([
    [' a|b ', 'a\\|b'],
    ['one \r\n  two\nthree', 'one two three'],
  ])('escapeCell(%j) is %j', (text, escaped) => expect(escapeCell(text)).toBe(escaped))
})

describe('notionColorIndex', () => {
  it.each([
    ['yellow', 0],
    ['brown', 1],
    ['orange', 1],
    ['red', 2],
    ['pink', 3],
    ['purple', 4],
    ['blue', 5],
    ['green', 9],
    ['gray', null],
    ['default', null],
    ['toString', null],
  ])('%s has the index %s', (color, index) => expect(notionColorIndex(color)).toBe(index))
})
