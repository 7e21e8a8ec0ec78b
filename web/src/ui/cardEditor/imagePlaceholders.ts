/// The stand-in text an image upload leaves in a memo while it runs.

const PLACEHOLDER_RE = /\[이미지 업로드 중… [0-9a-z]{6}\]/g

/// A fresh placeholder with six random base-36 characters.
export function uploadPlaceholder(random: () => number = Math.random): string {
  let token = ''
  while (token.length < 6) token += Math.floor(random() * 36).toString(36)
  return `[이미지 업로드 중… ${token}]`
}

/// The content with the block after a blank line, or the block alone when the content is blank.
export function appendBlock(content: string, block: string): string {
  return content.trim() === '' ? block : `${content}\n\n${block}`
}

const collapseBlankRuns = (text: string) => text.replace(/\n{3,}/g, '\n\n')

/// The content without the placeholder, with the blank lines it leaves collapsed.
export function removePlaceholder(content: string, placeholder: string): string {
  return collapseBlankRuns(content.replace(placeholder, ''))
}

/// The content as it may be stored: an upload still running never reaches the card.
export function withoutPlaceholders(content: string): string {
  const stripped = content.replace(PLACEHOLDER_RE, '')
  return stripped === content ? content : collapseBlankRuns(stripped).trim()
}
