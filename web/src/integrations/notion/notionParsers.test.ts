import { describe, expect, it } from 'vitest'
import { isNotionUrl, normalizeNotionPageId, toDashedUuid } from './notionIds'
import { markdownLink } from './markdownLink'
import { detectNotionKind } from './notionKind'
import { cleanTitle, leadingMeta, notionContentText, parseFetchedPage, parseSearchResults } from './notionParsers'

const ID = '0123456789abcdef0123456789abcdef'
const DASHED = '01234567-89ab-cdef-0123-456789abcdef'

describe('normalizeNotionPageId', () => {
  it.each([
    ['a bare id in mixed case', ' 0123456789ABCDEF0123456789abcdef '],
    ['its dashed form', DASHED],
    ['a page address ending in a dash and the digits', `https://www.notion.so/team/Weekly-notes-${ID}`],
    ['an address with a query and fragment', `https://www.notion.so/${ID}?pvs=4#block`],
    ['the digits in the query parameter p', `https://www.notion.so/team/db?v=ffffffffffffffffffffffffffffffff&p=${ID}`],
    ['a sub-domain of the published-site domain', `https://team.notion.site/Weekly-${ID}`],
    ['the company domain with a dashed id', `https://www.notion.com/${DASHED}`],
    ['a host name in capitals', `https://WWW.NOTION.SO/${ID}`],
  ])('reads %s', (_, text) => expect(normalizeNotionPageId(text)).toBe(ID))

  it.each([
    ['another host', `https://example.com/${ID}`],
    ['a host that only ends in the letters', `https://evilnotion.so/${ID}`],
    ['digits followed by more text', `https://www.notion.so/${ID}xyz`],
    ['31 digits', ID.slice(1)],
    ['plain words', 'weekly notes'],
  ])('refuses %s', (_, text) => expect(normalizeNotionPageId(text)).toBeNull())

  it('isNotionUrl wants a web address, toDashedUuid the 8-4-4-4-12 form', () => {
    expect([isNotionUrl(ID), isNotionUrl(`HTTPS://www.notion.so/${ID}`), isNotionUrl('https://example.com/x')]).toEqual([false, true, false])
    expect(toDashedUuid(ID.toUpperCase())).toBe(DASHED)
  })
})

describe('notionContentText and detectNotionKind', () => {
  it.each([
    ['structured page markdown', { page: { markdown: '# A' } }, '', '# A'],
    ['JSON text with content', undefined, '{"content":"body"}', 'body'],
    ['an object without a text field', { a: 1 }, '', '{"a":1}'],
    ['plain text', undefined, 'hello', 'hello'],
    ['a list', [1], 'as text', 'as text'],
  ])('%s', (_, structured, text, expected) => expect(notionContentText(structured, text)).toBe(expected))

  it.each([
    ['{"object":"database","title":[]}', 'database'],
    ['[The title of this Database is: Tasks', 'database'],
    ['intro\nHere are the Database\'s Data Sources:', 'database'],
    ['  [<database url="x">', 'database'],
    ['# A page\nThe title of this Page is: A', 'page'],
    [`${'x'.repeat(4000)}The title of this Database is: late`, 'page'],
  ])('%j is a %s', (text, kind) => expect(detectNotionKind(text)).toBe(kind))
})

describe('parseFetchedPage', () => {
  it('takes markdown from page.markdown and the title from its first heading', () => {
    const page = parseFetchedPage({ page: { markdown: 'intro\n## Plan  for\tQ3\nbody', id: DASHED } }, '', 'f'.repeat(32))
    expect(page).toEqual({ id: ID, kind: 'page', title: 'Plan for Q3', url: `https://www.notion.so/${ID}`, markdown: 'intro\n## Plan  for\tQ3\nbody', lastEdited: '' })
  })

  it('reads the JSON text of an answer with its own address and edit time', () => {
    const text = JSON.stringify({ title: ' 회의록 ', url: 'https://team.notion.site/x', text: 'body', last_edited_time: '2025-03-07T00:05:00.000Z' })
    expect(parseFetchedPage(undefined, text, ID)).toMatchObject({ id: ID, title: '회의록', url: 'https://team.notion.site/x', markdown: 'body', lastEdited: '2025-03-07T00:05:00.000Z' })
  })

  it('takes the title from the leading-title line of a plain-text answer', () => {
    const text = `The title of this Page is: Weekly   plan\n<page url="https://www.notion.so/${ID}" last_edited_time="2025-01-02T03:04:05Z">\n# Other heading`
    expect(parseFetchedPage(undefined, text, 'f'.repeat(32))).toMatchObject({ id: ID, title: 'Weekly plan', url: `https://www.notion.so/${ID}`, lastEdited: '2025-01-02T03:04:05Z', markdown: text })
  })

  it('marks a database answer and names it from its leading title', () => {
    const text = '[The title of this Database is: Tasks\n<data-source url="collection://abc">'
    expect(parseFetchedPage(undefined, text, ID)).toMatchObject({ id: ID, kind: 'database', title: 'Tasks', url: `https://www.notion.so/${ID}` })
  })

  it('falls back to the untitled mark and cuts long titles', () => {
    expect(parseFetchedPage(undefined, 'no heading', ID).title).toBe('(제목 없음)')
    expect(cleanTitle('가'.repeat(300))).toHaveLength(200)
  })

  it('leadingMeta reads title, address and time within the first 2000 characters', () => {
    expect(leadingMeta('<title>주간 보고</title>\nhref="https://www.notion.so/a" page_last_edited_at: 2025-01-01 10:00')).toEqual({
      title: '주간 보고',
      url: 'https://www.notion.so/a',
      lastEdited: '2025-01-01 10:00',
    })
    expect(leadingMeta(`${' '.repeat(2000)}title: late`).title).toBe('')
  })
})

describe('parseSearchResults', () => {
  const other = 'fedcba9876543210fedcba9876543210'
  it.each([
    ['a results list, repeats and entries without id skipped', { results: [{ id: DASHED, title: 'A', path: 'Team' }, { id: ID, title: 'again' }, { title: 'no id' }] }, '', [{ id: ID, title: 'A', url: `https://www.notion.so/${ID}`, path: 'Team' }]],
    ['a bare list with names and addresses', [{ url: `https://www.notion.so/B-${other}`, name: 'B', breadcrumb: 'x / y' }], '', [{ id: other, title: 'B', url: `https://www.notion.so/B-${other}`, path: 'x / y' }]],
    ['JSON text with items', undefined, JSON.stringify({ items: [{ page_id: ID }] }), [{ id: ID, title: '(제목 없음)', url: `https://www.notion.so/${ID}`, path: '' }]],
  ])('reads %s', (_, structured, text, hits) => expect(parseSearchResults(structured, text)).toEqual(hits))

  it('reads hits from plain text, each page once, titled by link label or line', () => {
    const text = [
      `- [회의록](https://www.notion.so/Meeting-${ID})`,
      `* 주간 계획: https://team.notion.site/Plan-${other}`,
      `again https://www.notion.so/${ID}`,
      'elsewhere https://example.com/0123456789abcdef0123456789abcdee',
    ].join('\n')
    expect(parseSearchResults(undefined, text)).toEqual([
      { id: ID, title: '회의록', url: `https://www.notion.so/Meeting-${ID}`, path: '' },
      { id: other, title: '주간 계획', url: `https://team.notion.site/Plan-${other}`, path: '' },
    ])
  })
})

describe('markdownLink', () => {
  it.each([
    ['Plan', 'https://www.notion.so/x', '[Plan](https://www.notion.so/x)'],
    ['a [b] \\c', 'https://x.test/p', '[a \\[b\\] \\\\c](https://x.test/p)'],
    ['t', 'https://x.test/a b(c)<d>|e', '[t](https://x.test/a%20b%28c%29%3Cd%3E%7Ce)'],
    ['t', 'https://x.test/a\u3000b', '[t](https://x.test/a%E3%80%80b)'],
  ])('%j to %j', (label, address, link) => expect(markdownLink(label, address)).toBe(link))
})
