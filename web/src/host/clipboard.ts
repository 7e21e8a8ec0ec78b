import { invoke } from './invoke'

/// The text on the system clipboard, read by the shell. Rejects when the clipboard holds no text
/// or outside the shell; callers fall back to the browser's clipboard then.
export function readShellClipboardText(): Promise<string> {
  return invoke<string>('plugin:clipboard-manager|read_text')
}
