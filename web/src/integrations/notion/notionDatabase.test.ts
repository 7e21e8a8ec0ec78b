import { describe, expect, it } from 'vitest'
import { balancedEnd, extractJsonBlocks } from './jsonBlocks'
import { parseNotionDatabase } from './notionDatabase'
import type { NotionDatabase, NotionView } from './notionDatabaseModel'
import { parseFetchedPage } from './notionParsers'
import { columnsForView, databaseViewUrl, notionViewId, sameRef, selectDatabaseView } from './notionViewRefs'

const DB = 'd'.repeat(32)
const SOURCE = '5'.repeat(8) + '-5555-5555-5555-' + '5'.repeat(12)
const BOARD = 'b'.repeat(32)
const TABLE = 'a'.repeat(32)
const dashed = (id: string) => `${id.slice(0, 8)}-${id.slice(8, 12)}-${id.slice(12, 16)}-${id.slice(16, 20)}-${id.slice(20)}`

const SCHEMA = {
  이름: { name: '이름', type: 'title' },
  상태: { type: 'status', status: { options: [{ name: '진행 중', color: 'blue' }, { name: '완료' }, { color: 'red' }] } },
  담당: { type: 'people', readOnly: true },
  메모: {},
}

/// A database answer; `withSource` puts the data-source reference into the views' JSON.
function description({ withSource = true, withSchema = true } = {}): string {
  const view = (id: string, name: string, extra: object) =>
    `<view url="{{view://${dashed(id)}}}">\n${JSON.stringify({ ...(withSource ? { dataSourceUrl: `{{collection://${SOURCE}}}` } : {}), name, type: 'table', ...extra })}\n</view>`
  const state = withSchema ? `\n<data-source-state>\n${JSON.stringify({ name: '할 일', schema: SCHEMA, icon: '✅' })}\n</data-source-state>` : ''
  return [
    `<database url="{{https://www.notion.so/${DB}}}">`,
    'The title of this Database is: 팀 할 일',
    '<views>',
    view(TABLE, '전체', { displayProperties: ['상태', '이름'], sorts: [{ property: '상태', direction: 'descending' }, { property: '이름', direction: 'up' }, { direction: 'x' }] }),
    view(BOARD, '보드', { type: 'board' }),
    '</views>',
    '<data-sources>',
    `<data-source url="{{collection://${SOURCE}}}">\nThe title of this Data Source is: 할 일${state}\n</data-source>`,
    '</data-sources>',
    '</database>',
  ].join('\n')
}

const source = (db: NotionDatabase) => db.dataSources.map((s) => ({ title: s.title, url: s.url, properties: s.properties.map((p) => p.name) }))

describe('balancedEnd and extractJsonBlocks', () => {
  it.each([
    ['{"a":{"b":1}} tail', 0, 12],
    ['{"a":"}{"}', 0, 9],
    ['{"a":"\\"}"}', 0, 10],
    ['{"a":1', 0, -1],
  ])('%j closes at %i', (text, start, end) => expect(balancedEnd(text, start)).toBe(end))

  it('keeps objects only and scans on after a block that does not parse', () => {
    expect(extractJsonBlocks('x {"a":1} {not json {"b":2}} [1] {"c":[{"d":3}]} { open')).toEqual([{ a: 1 }, { c: [{ d: 3 }] }])
  })
})

describe('parseNotionDatabase', () => {
  it('reads the data source with its schema and both views, each with the reference of its tag', () => {
    const db = parseNotionDatabase(description())!
    expect(db.title).toBe('팀 할 일')
    expect(db.icon).toBe('✅')
    expect(source(db)).toEqual([{ title: '할 일', url: `collection://${SOURCE}`, properties: ['이름', '상태', '담당', '메모'] }])
    expect(db.dataSources[0].properties).toEqual([
      { name: '이름', type: 'title', options: [], readOnly: false },
      { name: '상태', type: 'status', options: [{ name: '진행 중', color: 'blue' }, { name: '완료', color: 'default' }], readOnly: false },
      { name: '담당', type: 'people', options: [], readOnly: true },
      { name: '메모', type: 'text', options: [], readOnly: false },
    ])
    expect(db.views).toEqual<NotionView[]>([
      {
        name: '전체',
        type: 'table',
        dataSourceUrl: `collection://${SOURCE}`,
        displayProperties: ['상태', '이름'],
        sorts: [
          { property: '상태', direction: 'descending' },
          { property: '이름', direction: 'ascending' },
        ],
        url: `view://${dashed(TABLE)}`,
      },
      { name: '보드', type: 'board', dataSourceUrl: `collection://${SOURCE}`, displayProperties: [], sorts: [], url: `view://${dashed(BOARD)}` },
    ])
  })

  it('knows views and data sources only by reference when their JSON leaves them out', () => {
    const db = parseNotionDatabase(description({ withSource: false, withSchema: false }))!
    expect(source(db)).toEqual([{ title: '팀 할 일', url: `collection://${SOURCE}`, properties: [] }])
    expect(db.views.map((view) => [view.name, view.dataSourceUrl, view.url])).toEqual([
      ['뷰 1', '', `view://${dashed(TABLE)}`],
      ['뷰 2', '', `view://${dashed(BOARD)}`],
    ])
  })

  it('reads a view metadata answer and a view link in the text', () => {
    const text = `[The title of this Database is: 메타데이터\n{"dataSourceUrl":"collection://${SOURCE}","name":"보드","type":"board"}\nsee https://www.notion.so/${DB}?v=${dashed(TABLE)}&pvs=4`
    const db = parseNotionDatabase(text)!
    expect(db.views.map((view) => [view.name, view.dataSourceUrl, view.url])).toEqual([
      ['보드', `collection://${SOURCE}`, ''],
      ['뷰 2', '', `https://www.notion.so/${DB}?v=${dashed(TABLE)}&pvs=4`],
    ])
    expect(db.title).toBe('메타데이터')
  })

  it.each([
    ['the object block title', `{"object":"database","title":[{"plain_text":"제품 로드맵"}]}`, '제품 로드맵'],
    ['a data_sources member', `Here are the Database's Data Sources:\n{"data_sources":[{"id":"${SOURCE}","name":"원본"}]}`, '원본'],
    ['nothing', "Here are the Database's Data Sources:", '(제목 없음)'],
  ])('without a title line takes its title from %s', (_, text, title) => expect(parseNotionDatabase(text)!.title).toBe(title))

  it('is null for a page, and a fetched database page takes its title from it', () => {
    expect(parseNotionDatabase('# A page\n\nbody')).toBeNull()
    expect(parseFetchedPage(undefined, '{"object":"database","title":"재고"}', DB)).toMatchObject({ kind: 'database', title: '재고' })
  })
})

describe('view references and the view a link names', () => {
  const db = parseNotionDatabase(description())!

  it.each([
    [`view://${dashed(BOARD)}`, BOARD],
    [`{{view://${BOARD.toUpperCase()}}}`, BOARD],
    [`https://www.notion.so/team/${DB}?v=${dashed(BOARD)}`, BOARD],
    [`https://www.notion.so/${DB}?v=${BOARD}&p=${'c'.repeat(32)}`, null],
    [`https://example.com/${DB}?v=${BOARD}`, null],
    [`https://www.notion.so/${DB}`, null],
    ['view://1234', null],
  ])('%s has the view id %s', (text, id) => expect(notionViewId(text)).toBe(id))

  it('picks the linked view, the stand-alone "링크의 뷰" for an unknown id, else the first', () => {
    expect(selectDatabaseView(db, `https://www.notion.so/${DB}?v=${BOARD}`)?.name).toBe('보드')
    const unknown = `https://www.notion.so/${DB}?v=${'e'.repeat(32)}`
    expect(selectDatabaseView(db, unknown)).toEqual({ name: '링크의 뷰', type: 'table', dataSourceUrl: '', displayProperties: [], sorts: [], url: unknown })
    expect(selectDatabaseView(db, `https://www.notion.so/${DB}`)?.name).toBe('전체')
    expect(selectDatabaseView({ ...db, views: [] }, `https://www.notion.so/${DB}`)).toBeNull()
  })

  it('gives the canonical view address and compares references without dashes or case', () => {
    expect(databaseViewUrl(`https://www.notion.so/team/Tasks-${DB}?v=x`, db.views[1])).toBe(`https://www.notion.so/${DB}?v=${BOARD}`)
    expect(databaseViewUrl(`https://www.notion.so/${DB}`, { ...db.views[1], url: '' })).toBe('')
    expect([sameRef(`{{collection://${SOURCE.toUpperCase()}}}`, `collection://${SOURCE.replace(/-/g, '')}`), sameRef('', '')]).toEqual([true, false])
  })

  it('puts the title column first: the shown properties, else every property', () => {
    const [all, board] = db.views
    expect(columnsForView(all, db.dataSources[0])).toEqual(['이름', '상태'])
    expect(columnsForView(board, db.dataSources[0])).toEqual(['이름', '상태', '담당', '메모'])
  })
})
