/// Reading Notion's description of a database, markdown with `<data-source>` and `<view>` tags around
/// JSON fragments, into data sources with their schemas and views.
import { extractJsonBlocks } from './jsonBlocks'
import type { NotionDatabase, NotionDataSource, NotionProperty, NotionView } from './notionDatabaseModel'
import { detectNotionKind, isJsonObject, leadingTitle } from './notionKind'
import { UNTITLED } from './notionPage'
import { normalizeRowValue } from './notionRowCells'
import { attr } from './notionToGfm'
import { notionViewId, sameRef, unwrapRef } from './notionViewRefs'

type JsonObject = Record<string, unknown>

const DATA_SOURCE_TITLE = /The title of this Data Source is:(.*)$/gm
const TAGGED_ELEMENT = /<(data-source|view)(?=[\s>/])([^>]*)>([\s\S]*?)<\/\1\s*>/gi
const COLLECTION_REF = /collection:\/\/[0-9a-f-]{32,36}/gi
const VIEW_REF = /view:\/\/[0-9a-f-]{32,36}/gi
const WEB_ADDRESS = /https?:\/\/[^\s"'<>{}()[\]]+/gi
const VIEW_PARAM = /^[0-9a-f-]{32,36}$/i

const text = (value: unknown): string => (typeof value === 'string' ? value : '')
const strings = (value: unknown): string[] => (Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string') : [])
const objects = (value: unknown): JsonObject[] => (Array.isArray(value) ? value.filter(isJsonObject) : [])

/// One property per schema entry, in the schema's order.
export function parseProperties(schema: JsonObject): NotionProperty[] {
  return Object.entries(schema).map(([key, entry]) => {
    const value = isJsonObject(entry) ? entry : {}
    const type = text(value.type) || 'text'
    // Settings such as the options may sit under a key named like the type.
    const settings = isJsonObject(value[type]) ? (value[type] as JsonObject) : value
    return {
      name: text(value.name) || key,
      type,
      options: objects(settings.options)
        .filter((option) => text(option.name) !== '')
        .map((option) => ({ name: text(option.name), color: text(option.color) || 'default' })),
      readOnly: value.readOnly === true,
    }
  })
}

// Blocks written inside a tag carry their reference in the tag, not in their JSON.
function giveTagUrls(content: string, blocks: JsonObject[]): void {
  for (const [, , attributes, inner] of content.matchAll(TAGGED_ELEMENT)) {
    const url = attr(attributes, 'url')
    if (!url) continue
    const [first] = extractJsonBlocks(inner)
    if (!first) continue
    const written = JSON.stringify(first)
    const block = blocks.find((candidate) => !candidate.url && JSON.stringify(candidate) === written)
    if (block) block.url = unwrapRef(url)
  }
}

const refOf = (block: JsonObject, scheme: string) => (text(block.url) ? unwrapRef(text(block.url)) : text(block.id) ? scheme + text(block.id) : '')

function schemaOf(block: JsonObject): JsonObject | null {
  if (isJsonObject(block.schema)) return block.schema
  if (block.object === 'data_source' && isJsonObject(block.properties)) return block.properties
  return null
}

function viewOf(block: JsonObject): NotionView | null {
  if (typeof block.dataSourceUrl !== 'string' || typeof block.name !== 'string') return null
  return {
    name: block.name,
    type: text(block.type) || 'table',
    dataSourceUrl: unwrapRef(block.dataSourceUrl),
    displayProperties: strings(block.displayProperties),
    sorts: objects(block.sorts)
      .filter((sort) => typeof sort.property === 'string')
      .map((sort) => ({ property: text(sort.property), direction: sort.direction === 'descending' ? 'descending' : 'ascending' })),
    url: refOf(block, 'view://'),
  }
}

const referencedView = (url: string, number: number): NotionView => ({ name: `뷰 ${number}`, type: 'table', dataSourceUrl: '', displayProperties: [], sorts: [], url })

// Views named only by a reference or a view link somewhere in the text.
function referencedViewUrls(content: string): string[] {
  const links = [...content.matchAll(WEB_ADDRESS)].map(([address]) => address).filter((address) => {
    try {
      return VIEW_PARAM.test(new URL(address).searchParams.get('v') ?? '')
    } catch {
      return false
    }
  })
  return [...[...content.matchAll(VIEW_REF)].map(([ref]) => ref), ...links].sort((a, b) => content.indexOf(a) - content.indexOf(b))
}

/// The database a "notion-fetch" answer describes, or null when the text is no database.
export function parseNotionDatabase(content: string): NotionDatabase | null {
  if (detectNotionKind(content) !== 'database') return null
  const databaseTitle = leadingTitle(content)
  const sourceTitles = [...content.matchAll(DATA_SOURCE_TITLE)].map(([, title]) => title.trim())
  const extracted = extractJsonBlocks(content)
  giveTagUrls(content, extracted)
  const blocks = [...extracted]
  for (const block of extracted) blocks.push(...objects(block.data_sources), ...objects(block.views))

  const dataSources: NotionDataSource[] = []
  const views: NotionView[] = []
  for (const block of blocks) {
    const schema = schemaOf(block)
    if (schema) {
      dataSources.push({
        title: text(block.name) || sourceTitles[dataSources.length] || databaseTitle,
        url: refOf(block, 'collection://'),
        icon: text(block.icon),
        properties: parseProperties(schema),
        notAvailableInQuerySql: strings(block.notAvailableInQuerySql),
      })
      continue
    }
    const view = viewOf(block)
    if (view) views.push(view)
  }
  const knownSource = (ref: string) => dataSources.some((source) => sameRef(source.url, ref))
  const referencedSource = (title: string, url: string): NotionDataSource => ({ title, url, icon: '', properties: [], notAvailableInQuerySql: [] })
  for (const block of blocks) {
    for (const member of objects(block.data_sources)) {
      const ref = refOf(member, 'collection://')
      if (ref && !knownSource(ref)) dataSources.push(referencedSource(text(member.name) || databaseTitle, ref))
    }
  }
  for (const [ref] of content.matchAll(COLLECTION_REF)) {
    if (!knownSource(ref)) dataSources.push(referencedSource(databaseTitle || '데이터소스', ref))
  }
  for (const url of referencedViewUrls(content)) {
    const id = notionViewId(url)
    if (id && !views.some((view) => notionViewId(view.url) === id)) views.push(referencedView(url, views.length + 1))
  }

  const databaseBlock = blocks.find((block) => block.object === 'database')
  return {
    title: databaseTitle || (databaseBlock && normalizeRowValue(databaseBlock.title)) || dataSources[0]?.title || UNTITLED,
    icon: dataSources[0]?.icon ?? '',
    dataSources,
    views,
  }
}
