/// Plain text onto the clipboard: the browser's where it takes it, else the shell's.
import { writeShellClipboardText } from '../../host/clipboard'

/// Rejects only when both clipboards refuse.
export async function copyPlainText(text: string): Promise<void> {
  const clipboard = typeof navigator !== 'undefined' ? navigator.clipboard : undefined
  try {
    if (!clipboard?.writeText) throw new Error('no clipboard')
    await clipboard.writeText(text)
  } catch {
    await writeShellClipboardText(text)
  }
}
