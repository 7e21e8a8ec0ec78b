/// Copying an answer: its text with note links reduced to their labels, as rich text where the
/// platform's clipboard takes it, else as plain text.
import { stripCardLinks } from '../../ai/chat/timeline'
import { copyPlainText } from '../kit/copyText'
import { markdownToHtml } from '../markdown/markdownToHtml'

export async function copyAnswer(answer: string): Promise<void> {
  const plain = stripCardLinks(answer)
  const clipboard = typeof navigator !== 'undefined' ? navigator.clipboard : undefined
  if (clipboard?.write && typeof ClipboardItem === 'function') {
    try {
      await clipboard.write([
        new ClipboardItem({
          'text/plain': new Blob([plain], { type: 'text/plain' }),
          'text/html': new Blob([markdownToHtml(plain)], { type: 'text/html' }),
        }),
      ])
      return
    } catch {
      // Some engines refuse HTML on the clipboard; the plain text still goes.
    }
  }
  await copyPlainText(plain)
}
