// The databases of the fake Notion: the description "notion-fetch" gives of a database, of one of
// its views and of its data source, in Notion's markdown with tags around JSON, and the rows a view
// query answers.

export interface FakeNotionView {
  /** 32 lower-case hexadecimal digits. */
  id: string
  name: string
  type?: string
  displayProperties?: string[]
  /** Only the rows whose property holds this text; every row without it. */
  where?: { property: string; equals: string }
  /** The database's description leaves the view's data source empty: a fetch of the view gives it. */
  dataSourceApart?: boolean
  /** Left out of the database's description: known only to a view link and a fetch of the view. */
  unlisted?: boolean
}

export interface FakeNotionDatabase {
  /** 32 lower-case hexadecimal digits. */
  id: string
  title: string
  dataSource: { id: string; name: string; schema: Record<string, unknown> }
  /** The description leaves out the schema: a fetch of the data source's reference gives it. */
  schemaApart?: boolean
  views: FakeNotionView[]
  /** Entries as the query answers them: property values by name and the row page's `url`. */
  rows: Record<string, unknown>[]
}

export const dashed = (id: string) => `${id.slice(0, 8)}-${id.slice(8, 12)}-${id.slice(12, 16)}-${id.slice(16, 20)}-${id.slice(20)}`
const collectionRef = (database: FakeNotionDatabase) => `collection://${dashed(database.dataSource.id)}`
const viewRef = (view: FakeNotionView) => `view://${dashed(view.id)}`

function viewElement(database: FakeNotionDatabase, view: FakeNotionView, withSource: boolean): string {
  const state = {
    dataSourceUrl: withSource ? `{{${collectionRef(database)}}}` : '',
    displayProperties: view.displayProperties ?? [],
    name: view.name,
    type: view.type ?? 'table',
  }
  return `<view url="{{${viewRef(view)}}}">\n${JSON.stringify(state)}\n</view>`
}

function dataSourceElement(database: FakeNotionDatabase, withSchema: boolean): string {
  const { name, schema } = database.dataSource
  const state = withSchema ? `\n<data-source-state>\n${JSON.stringify({ name, schema })}\n</data-source-state>` : ''
  return `<data-source url="{{${collectionRef(database)}}}">\nThe title of this Data Source is: ${name}${state}\n</data-source>`
}

/** What "notion-fetch" answers for the database itself. */
export function describeDatabase(database: FakeNotionDatabase): string {
  return [
    `Here is the result of "view" for the Database with URL https://www.notion.so/${database.id}:`,
    `<database url="{{https://www.notion.so/${database.id}}}">`,
    `The title of this Database is: ${database.title}`,
    '<views>',
    ...database.views.filter((view) => !view.unlisted).map((view) => viewElement(database, view, !view.dataSourceApart)),
    '</views>',
    '<data-sources>',
    dataSourceElement(database, !database.schemaApart),
    '</data-sources>',
    '</database>',
  ].join('\n')
}

/** What "notion-fetch" answers for a "view://" or "collection://" reference, or null for another. */
export function describeReference(databases: FakeNotionDatabase[], ref: string): string | null {
  const plain = ref.replace(/-/g, '').toLowerCase()
  for (const database of databases) {
    if (plain === collectionRef(database).replace(/-/g, '')) return dataSourceElement(database, true)
    const view = database.views.find((candidate) => plain === viewRef(candidate).replace(/-/g, ''))
    if (view) return viewElement(database, view, true)
  }
  return null
}

/** The rows answer of a view address, or null when no view of that id exists. */
export function queryView(databases: FakeNotionDatabase[], viewUrl: string): string | null {
  let viewId = ''
  try {
    viewId = (new URL(viewUrl).searchParams.get('v') ?? '').replace(/-/g, '').toLowerCase()
  } catch {
    return null
  }
  for (const database of databases) {
    const view = database.views.find((candidate) => candidate.id === viewId)
    if (!view) continue
    const where = view.where
    const rows = where ? database.rows.filter((row) => String(row[where.property] ?? '') === where.equals) : database.rows
    return JSON.stringify({ results: rows, has_more: false })
  }
  return null
}
