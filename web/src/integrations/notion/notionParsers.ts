/// Reading Notion's tool answers, which come as JSON objects, markdown with tags or plain text, into
/// the page model; every reader accepts several shapes and falls back step by step.
import { normalizeNotionPageId, notionUrlFromId } from './notionIds'
import { parseNotionDatabase } from './notionDatabase'
import { detectNotionKind, isJsonObject, leadingTitle, parseJson } from './notionKind'
import { UNTITLED, type NotionPage, type NotionSearchHit } from './notionPage'

type JsonObject = Record<string, unknown>

// The structured content when it is an object or list, else the text parsed when it looks like JSON.
function jsonShape(structured: unknown, text: string): unknown {
  if (structured !== null && typeof structured === 'object') return structured
  const trimmed = text.trimStart()
  return trimmed.startsWith('{') || trimmed.startsWith('[') ? parseJson(trimmed) : undefined
}

// The first field that is a string that is not blank, trimmed.
function firstField(source: JsonObject, names: string[]): string | null {
  for (const name of names) {
    const value = source[name]
    if (typeof value === 'string' && value.trim()) return value.trim()
  }
  return null
}

const pageOrSelf = (value: JsonObject) => (isJsonObject(value.page) ? value.page : value)

/// The page content of a tool answer: the markdown-like field of its JSON, else its text.
export function notionContentText(structured: unknown, text: string): string {
  const value = structured !== undefined ? structured : parseJson(text)
  if (!isJsonObject(value)) return text
  return contentField(value) ?? JSON.stringify(value)
}

/// The markdown-like text field of an answer object (or of its `page`), or null when it has none.
export function contentField(value: JsonObject): string | null {
  const source = pageOrSelf(value)
  for (const name of ['markdown', 'content', 'text', 'body']) {
    if (typeof source[name] === 'string') return source[name]
  }
  return null
}

/// Title, address and last-edit time from the metadata lines at the top of a plain-text answer.
export function leadingMeta(text: string): { title: string; url: string; lastEdited: string } {
  const head = text.slice(0, 2000)
  const title = /^[ \t]*"?(?:<title>|title:)[ \t]*"?([^"\n<]*)/im.exec(head)?.[1] ?? ''
  const url = /(?:url|href)\s*[=:]\s*"?(https?:\/\/[^\s">]+)/i.exec(head)?.[1] ?? ''
  const lastEdited = /(?:page_last_edited_at|last_edited_time|last_edited)\s*[=:]\s*"?([0-9T:.+Z -]+)/i.exec(head)?.[1] ?? ''
  return { title: title.trim(), url: url.trim(), lastEdited: lastEdited.trim() }
}

/// The text of the first heading of level 1 to 3, or "".
export function firstHeading(markdown: string): string {
  return /^#{1,3}(?!#)[ \t]+(.*)$/m.exec(markdown)?.[1].trim() ?? ''
}

/// One line of at most 200 characters.
export function cleanTitle(title: string): string {
  return title.replace(/\s+/g, ' ').trim().slice(0, 200)
}

/// The page of a "notion-fetch" answer for the requested id.
export function parseFetchedPage(structured: unknown, text: string, requestedId: string): NotionPage {
  const content = notionContentText(structured, text)
  if (detectNotionKind(content) === 'database') {
    return {
      id: requestedId,
      kind: 'database',
      title: cleanTitle(parseNotionDatabase(content)?.title || UNTITLED),
      url: notionUrlFromId(requestedId),
      markdown: content,
      lastEdited: '',
    }
  }
  const shape = jsonShape(structured, text)
  if (isJsonObject(shape)) {
    const source = pageOrSelf(shape)
    const markdown = firstField(source, ['markdown', 'content', 'text', 'body']) ?? text
    const idSource = firstField(source, ['id', 'page_id', 'url'])
    const id = (idSource && normalizeNotionPageId(idSource)) || requestedId
    return {
      id,
      kind: 'page',
      title: cleanTitle(firstField(source, ['title', 'name']) || firstHeading(markdown) || UNTITLED),
      url: firstField(source, ['url', 'public_url']) ?? notionUrlFromId(id),
      markdown,
      lastEdited: firstField(source, ['page_last_edited_at', 'last_edited_time', 'last_edited', 'updated_at']) ?? '',
    }
  }
  const meta = leadingMeta(content)
  const id = (meta.url && normalizeNotionPageId(meta.url)) || requestedId
  return {
    id,
    kind: 'page',
    title: cleanTitle(leadingTitle(content) || meta.title || firstHeading(content) || UNTITLED),
    url: meta.url || notionUrlFromId(id),
    markdown: content,
    lastEdited: meta.lastEdited,
  }
}

const TEXT_HIT = /(?:\[([^\]\n]{1,200})\]\()?(https?:\/\/[^\s/()<>"\]]*(?:notion\.so|notion\.site)\/[^\s()<>"\]]*)/gi

function lineLabel(text: string, at: number): string {
  const lineStart = text.lastIndexOf('\n', at - 1) + 1
  return text
    .slice(lineStart, at)
    .replace(/^[-*•#>\s]+|[-*•#>\s]+$/g, '')
    .replace(/[:(]+$/, '')
    .trim()
}

/// Hits read from the Notion addresses in a plain-text answer, each page once.
export function searchHitsFromText(text: string): NotionSearchHit[] {
  const hits: NotionSearchHit[] = []
  for (const match of text.matchAll(TEXT_HIT)) {
    const [, label, url] = match
    const id = normalizeNotionPageId(url)
    if (!id || hits.some((hit) => hit.id === id)) continue
    const title = label ?? lineLabel(text, match.index)
    hits.push({ id, title: cleanTitle(title || UNTITLED), url, path: '' })
  }
  return hits
}

/// The hits of a "notion-search" answer, each page once.
export function parseSearchResults(structured: unknown, text: string): NotionSearchHit[] {
  const shape = jsonShape(structured, text)
  let list: unknown[] | null = Array.isArray(shape) ? shape : null
  if (isJsonObject(shape)) {
    const present = ['results', 'items', 'pages', 'data'].map((name) => shape[name]).find((value) => value !== undefined)
    list = Array.isArray(present) ? present : null
  }
  if (!list) return searchHitsFromText(text)
  const hits: NotionSearchHit[] = []
  for (const entry of list) {
    if (!isJsonObject(entry)) continue
    const idSource = firstField(entry, ['id', 'page_id', 'url'])
    const id = idSource && normalizeNotionPageId(idSource)
    if (!id || hits.some((hit) => hit.id === id)) continue
    hits.push({
      id,
      title: cleanTitle(firstField(entry, ['title', 'name']) ?? UNTITLED),
      url: firstField(entry, ['url']) ?? notionUrlFromId(id),
      path: firstField(entry, ['path', 'parent_title', 'breadcrumb']) ?? '',
    })
  }
  return hits
}
