/// Markdown to sanitised HTML, the one renderer of every read-only view.
import DOMPurify from 'dompurify'
import { Marked } from 'marked'
import { resolveAttachmentUrl } from './attachmentUrls'

export interface MarkdownOptions {
  /// Turn "note://<card id>" links into card links (the chat's citations).
  taskLinks?: boolean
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

/// Renders markdown (GitHub-flavoured, single line breaks kept) as sanitised HTML; "" for an
/// empty text. Attachment images get asset URLs; with `taskLinks`, note links become card links.
export function markdownToHtml(text: string, options?: MarkdownOptions): string {
  taskLinkMode = options?.taskLinks === true
  try {
    const html = parser.parse(text || '', { async: false })
    return DOMPurify.sanitize(html)
  } finally {
    taskLinkMode = false
  }
}
