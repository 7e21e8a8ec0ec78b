import { readShellClipboardText } from '../../host/clipboard'
import { IS_SHELL } from '../../data/runtime'

/// The clipboard's text: the shell's clipboard first, the browser's as fallback, "" when neither
/// answers. Never throws.
export async function readClipboardText(): Promise<string> {
  if (IS_SHELL) {
    try {
      return await readShellClipboardText()
    } catch {
      // Falls through to the browser's clipboard, which may still have text.
    }
  }
  try {
    return await navigator.clipboard.readText()
  } catch {
    return ''
  }
}
