/// Notion-flavoured markdown to the GitHub-flavoured markdown the app renders: Notion's block tags
/// become quote blocks, details elements and links, and other tags go. The few HTML tags kept are
/// passed on as written, so the result must be shown only through the sanitising renderer.

const KEEP_TAGS = new Set(['details', 'summary', 'br', 'img', 'a', 'u', 's', 'del', 'ins', 'sub', 'sup', 'mark', 'kbd', 'b', 'i', 'em', 'strong', 'code'])

/// The double-quoted value of the attribute `name` (any case, from a word boundary), or "".
export function attr(attributes: string, name: string): string {
  return new RegExp(`\\b${name}\\s*=\\s*"([^"]*)"`, 'i').exec(attributes)?.[1] ?? ''
}

const trimBreaks = (text: string) => text.replace(/^\n+|\n+$/g, '')

// Paired elements of these names (a self-closing tag is none), the content the shortest run up to
// the closing tag.
function paired(names: string): RegExp {
  return new RegExp(`<(${names})\\b([^>]*?)(?<!/)>([\\s\\S]*?)</\\1\\s*>`, 'gi')
}

/// The content as a quote block, the icon and a space before the first line when there is one.
export function quoteBlock(content: string, icon: string): string {
  return trimBreaks(content)
    .split('\n')
    .map((line, index) => (index === 0 && icon ? `> ${icon} ${line}` : `> ${line}`))
    .join('\n')
}

function toggle(attributes: string, content: string): string {
  let summary = attr(attributes, 'title') || attr(attributes, 'summary')
  let body = trimBreaks(content)
  if (!summary) {
    const [first, ...rest] = body.split('\n')
    summary = first.trim()
    body = rest.join('\n')
  }
  return `\n<details><summary>${summary || '펼치기'}</summary>\n\n${body}\n\n</details>\n`
}

const linkOrText = (text: string, address: string) => (address ? `[${text}](${address})` : text)

/// Notion-flavoured markdown as GitHub-flavoured markdown ending in one line break.
export function notionToGfm(markdown: string): string {
  let text = markdown.replace(/\r\n/g, '\n')
  text = text.replace(/^\s*<properties\b[^>]*>[\s\S]*?<\/properties\s*>\s*/i, '')
  text = text.replace(paired('callout'), (_, _name, attributes: string, content: string) => `\n${quoteBlock(content, attr(attributes, 'icon'))}\n`)
  text = text.replace(paired('toggle'), (_, _name, attributes: string, content: string) => toggle(attributes, content))
  text = text.replace(/<\/?columns?\b[^>]*>/gi, '\n')
  text = text.replace(paired('page|database|data-source|child_page|child_database'), (_, _name, attributes: string, content: string) => {
    const address = attr(attributes, 'url') || attr(attributes, 'href')
    return linkOrText(content.trim() || attr(attributes, 'title') || address || '(페이지)', address)
  })
  text = text.replace(/<(?:page|database|data-source|mention)\b([^>]*?)\/>/gi, (_, attributes: string) => {
    const address = attr(attributes, 'url') || attr(attributes, 'href')
    return linkOrText(attr(attributes, 'title') || attr(attributes, 'name') || address, address)
  })
  text = text.replace(/<unknown\b([^>]*?)\/?>(?:[\s\S]*?<\/unknown\s*>)?/gi, (_, attributes: string) => {
    const address = attr(attributes, 'url') || attr(attributes, 'href')
    return address ? `[${address}](${address})` : ''
  })
  text = text.replace(/<\/?([A-Za-z][A-Za-z0-9_-]*)\b[^>]*>/g, (tag, name: string) => (KEEP_TAGS.has(name.toLowerCase()) ? tag : ''))
  return text.replace(/\n{3,}/g, '\n\n').trim() + '\n'
}
