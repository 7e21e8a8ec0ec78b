// A Notion database view of 100 rows by 30 properties of every kind: reading the database's
// description and the rows answer into cells and writing the markdown table (reference: JSON.parse
// of the same rows answer alone), and the panel's table of those rows rendered by React and laid out
// in Chromium (reference: the same texts as a bare table).
// Usage: node bench/notionView.mjs

import { openBundlePage } from './support/pageBundle.mjs'
import { timeInPage } from './support/pageTiming.mjs'

const ms = (value) => `${value.toFixed(1)} ms`

const ROWS = 100
const PROPERTIES = 30
const RUNS = 15
const TYPES = ['rich_text', 'select', 'multi_select', 'status', 'checkbox', 'date', 'url', 'number', 'relation', 'people']

const { browser, page } = await openBundlePage(`
  export { parseNotionDatabase } from './src/integrations/notion/notionDatabase'
  export { parseQueryRows } from './src/integrations/notion/notionRows'
  export { rowsToMarkdownTable } from './src/integrations/notion/notionTable'
  export { columnsForView } from './src/integrations/notion/notionViewRefs'
  export { NotionRowsTable } from './src/ui/notion/NotionDatabaseView'
  export { createElement } from 'react'
  export { createRoot } from 'react-dom/client'
  export { flushSync } from 'react-dom'
`, 'nv')

const hex = (n, fill) => n.toString(16).padStart(32, fill)
const dashed = (id) => `${id.slice(0, 8)}-${id.slice(8, 12)}-${id.slice(12, 16)}-${id.slice(16, 20)}-${id.slice(20)}`
const OPTIONS = ['낮음', '보통', '높음', '긴급'].map((name, i) => ({ name, color: ['gray', 'blue', 'orange', 'red'][i] }))
const names = ['제목', ...Array.from({ length: PROPERTIES - 1 }, (_, i) => `속성 ${i + 1}`)]
const typeOf = (index) => (index === 0 ? 'title' : TYPES[(index - 1) % TYPES.length])

function description() {
  const schema = Object.fromEntries(names.map((name, i) => [name, { name, type: typeOf(i), ...(['select', 'multi_select', 'status'].includes(typeOf(i)) ? { [typeOf(i)]: { options: OPTIONS } } : {}) }]))
  const source = `collection://${dashed(hex(1, 'c'))}`
  return [
    `<database url="{{https://www.notion.so/${hex(1, 'd')}}}">`,
    'The title of this Database is: 벤치 데이터베이스',
    `<views>\n<view url="{{view://${dashed(hex(1, 'a'))}}}">\n${JSON.stringify({ dataSourceUrl: `{{${source}}}`, name: '전체', type: 'table', displayProperties: names })}\n</view>\n</views>`,
    `<data-sources>\n<data-source url="{{${source}}}">\nThe title of this Data Source is: 벤치\n<data-source-state>\n${JSON.stringify({ name: '벤치', schema })}\n</data-source-state>\n</data-source>\n</data-sources>`,
    '</database>',
  ].join('\n')
}

function value(type, row, column) {
  const n = row * PROPERTIES + column
  switch (type) {
    case 'title':
      return `행 ${row} | 작업`
    case 'rich_text':
      return [{ plain_text: `설명 ${n} ` }, { plain_text: '링크', href: `https://example.com/${n}`, annotations: { bold: true } }]
    case 'select':
    case 'status':
      return OPTIONS[n % 4].name
    case 'multi_select':
      return JSON.stringify([OPTIONS[n % 4].name, OPTIONS[(n + 1) % 4].name])
    case 'checkbox':
      return n % 2 ? '__YES__' : '__NO__'
    case 'date':
      return { start: '2026-03-01', end: '2026-03-05' }
    case 'url':
      return `https://example.com/page/${n}`
    case 'number':
      return n
    case 'relation':
      return JSON.stringify([`https://www.notion.so/${hex(n, 'e')}`])
    default:
      return [{ name: `사람 ${n % 7}` }]
  }
}

const answer = JSON.stringify({
  results: Array.from({ length: ROWS }, (_, row) => ({
    ...Object.fromEntries(names.map((name, column) => [name, value(typeOf(column), row, column)])),
    url: `https://www.notion.so/${hex(row + 1, '7')}`,
  })),
  has_more: false,
})

// Reads the view and keeps it on the page for the renders.
const parseView = `({ text, answer }) => {
  const nv = window.nv
  const database = nv.parseNotionDatabase(text)
  const [view] = database.views
  const [dataSource] = database.dataSources
  const target = { view, dataSource, viewUrl: 'https://www.notion.so/view', columns: nv.columnsForView(view, dataSource), titleProperty: '제목' }
  const result = nv.parseQueryRows(undefined, answer, dataSource.properties)
  nv.rowsToMarkdownTable(target.columns, result.rows, target.titleProperty)
  window.shown = { target, result }
  return result.status === 'success' && target.columns.length === ${PROPERTIES} ? result.rows.length : 0
}`
// Mounts into a fresh root, laid out before the clock stops; answers the rows on screen.
const mountTable = (element) => `() => {
  const nv = window.nv
  const { target, result } = window.shown
  const host = document.createElement('div')
  document.body.append(host)
  const root = nv.createRoot(host)
  nv.flushSync(() => root.render(${element}))
  void host.offsetHeight
  const rows = host.querySelectorAll('tbody tr').length
  root.unmount()
  host.remove()
  return rows === ${ROWS} ? rows : 0
}`
const panelTable = 'nv.createElement(nv.NotionRowsTable, { target, result, onOpen() {} })'
const bareTable = `nv.createElement('table', null, nv.createElement('tbody', null, result.rows.map((row, i) =>
  nv.createElement('tr', { key: i }, target.columns.map((column) => nv.createElement('td', { key: column }, row.values[column]))))))`

const rowsAnswer = { text: description(), answer }
const parse = await timeInPage(page, 'parse', parseView, rowsAnswer, RUNS)
const jsonOnly = await timeInPage(page, 'json', '(answer) => JSON.parse(answer).results.length', answer, RUNS)
const render = await timeInPage(page, 'render', mountTable(panelTable), null, RUNS)
const bare = await timeInPage(page, 'bare render', mountTable(bareTable), null, RUNS)
await browser.close()

console.log(`notion_view_parse_100x30: ${ms(parse)} (reference json_parse_rows_answer: ${ms(jsonOnly)}, ratio ${(parse / jsonOnly).toFixed(1)}x)`)
console.log(`notion_view_render_100x30: ${ms(render)} (reference bare_table_render_100x30: ${ms(bare)}, ratio ${(render / bare).toFixed(1)}x)`)
