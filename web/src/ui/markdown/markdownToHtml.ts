/// Markdown to sanitised HTML, the one renderer of every read-only view.
import DOMPurify from 'dompurify'
import { Marked } from 'marked'
import { attachmentRoot, resolveAttachmentUrl } from './attachmentUrls'

export interface MarkdownOptions {
  /// Turn "note://<card id>" links into card links (the chat's citations).
  taskLinks?: boolean
  /// Leave out the line breaks between blocks, which a holder that collapses white space never shows.
  compact?: boolean
}

// No setext headings: a "---" line under text stays a rule, as in the editor.
const parser = new Marked({
  gfm: true,
  breaks: true,
  tokenizer: {
    lheading() {
      return undefined
    },
  },
})

const NOTE_LINK = /^note:\/\/(\d+)$/

// Only on during one synchronous call that asked for card links.
let taskLinkMode = false

function installSanitizerHooks(): void {
  // The hooks sit on the program's single DOMPurify instance, so every sanitising call gets them.
  DOMPurify.addHook('afterSanitizeAttributes', (node) => {
    if (node.nodeName !== 'IMG') return
    const img = node as Element
    const resolved = resolveAttachmentUrl(img.getAttribute('src') ?? '')
    if (!resolved) return
    if (!resolved.display) {
      img.removeAttribute('src')
      return
    }
    img.setAttribute('src', resolved.display)
    img.setAttribute('data-original', resolved.original)
    img.setAttribute('loading', 'lazy')
    img.classList.add('md-attachment')
  })
  DOMPurify.addHook('uponSanitizeAttribute', (node, data) => {
    if (!taskLinkMode || node.nodeName !== 'A' || data.attrName !== 'href') return
    const match = NOTE_LINK.exec(data.attrValue)
    if (!match) return
    // The href itself is left to the sanitiser, which drops the unknown "note:" scheme.
    const anchor = node as Element
    anchor.setAttribute('data-task-id', match[1])
    anchor.classList.add('chat-card-link')
  })
}

if (typeof window !== 'undefined') installSanitizerHooks()

// Boards and lists mount the same cards again as they scroll, zoom and reopen; parsing and sanitising
// is most of a card's first render, so recent results are kept, with their parsed nodes once drawn.
// Long texts are left out to bound memory.
const CACHE_ENTRIES = 2000
const CACHE_MAX_TEXT = 16_000
interface KeptResult {
  html: string
  parsed?: HTMLTemplateElement
  compact?: HTMLTemplateElement
}
const rendered = new Map<string, KeptResult>()

// The kept result of the text, taken to the front of the cache; undefined for a long text.
function keptResult(source: string, taskLinks: boolean): KeptResult | undefined {
  if (source.length > CACHE_MAX_TEXT) return undefined
  // The attachment root is part of the result, so it is part of the key.
  const key = `${attachmentRoot() ?? ''}\0${taskLinks ? 1 : 0}\0${source}`
  const kept = rendered.get(key)
  if (kept !== undefined) {
    rendered.delete(key)
    rendered.set(key, kept)
    return kept
  }
  const entry = { html: render(source, taskLinks) }
  rendered.set(key, entry)
  if (rendered.size > CACHE_ENTRIES) rendered.delete(rendered.keys().next().value as string)
  return entry
}

/// Renders markdown (GitHub-flavoured, single line breaks kept) as sanitised HTML; "" for an
/// empty text. Attachment images get asset URLs; with `taskLinks`, note links become card links.
export function markdownToHtml(text: string, options?: MarkdownOptions): string {
  const source = text || ''
  const taskLinks = options?.taskLinks === true
  return keptResult(source, taskLinks)?.html ?? render(source, taskLinks)
}

const parsedHtml = (html: string, compact: boolean): HTMLTemplateElement => {
  const template = document.createElement('template')
  template.innerHTML = html
  if (compact) {
    for (const node of [...template.content.childNodes]) {
      if (node.nodeType === Node.TEXT_NODE && node.textContent?.trim() === '') node.remove()
    }
  }
  return template
}

/// The nodes of `markdownToHtml`'s result, new ones on each call, for the page's document. The
/// parsed result of a kept text is copied, which costs far less than parsing its HTML again.
export function markdownNodes(text: string, options?: MarkdownOptions): DocumentFragment {
  const source = text || ''
  const taskLinks = options?.taskLinks === true
  const compact = options?.compact === true
  const kept = keptResult(source, taskLinks)
  if (!kept) return parsedHtml(render(source, taskLinks), compact).content
  const parsed = compact ? (kept.compact ??= parsedHtml(kept.html, true)) : (kept.parsed ??= parsedHtml(kept.html, false))
  return document.importNode(parsed.content, true)
}

function render(source: string, taskLinks: boolean): string {
  taskLinkMode = taskLinks
  try {
    const html = parser.parse(source, { async: false })
    return DOMPurify.sanitize(html)
  } finally {
    taskLinkMode = false
  }
}
