/// A note's title and body rendered into an area of its own in the document body, for printing or
/// for capture as an image.
import { markdownToHtml } from '../markdown/markdownToHtml'

/// The area, already in the document; the caller removes it.
export function renderNoteArea(className: 'note-print-area' | 'note-shot-area', title: string, body: string): HTMLElement {
  const area = document.createElement('div')
  area.className = className
  if (title) {
    const heading = document.createElement('h1')
    heading.textContent = title
    area.append(heading)
  }
  const content = document.createElement('div')
  content.className = 'md-body'
  content.innerHTML = markdownToHtml(keepBlankLines(body))
  area.append(content)
  document.body.append(area)
  return area
}

/// Blank lines beyond a paragraph break survive rendering as empty lines of their own.
export function keepBlankLines(text: string): string {
  return text.replace(/\n{3,}/g, (run) => '\n\n' + '&nbsp;\n\n'.repeat(run.length - 2))
}

/// Resolves on the next animation frame, once the area has been laid out.
export function nextFrame(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => resolve()))
}
