import { invoke } from './invoke'

/// The text on the system clipboard, read by the shell. Rejects when the clipboard holds no text
/// or outside the shell; callers fall back to the browser's clipboard then.
export function readShellClipboardText(): Promise<string> {
  return invoke<string>('plugin:clipboard-manager|read_text')
}

/// Puts text on the system clipboard through the shell; the fallback where the browser clipboard
/// refuses. Rejects when the shell refuses (the main window is not granted clipboard writes).
export async function writeShellClipboardText(text: string): Promise<void> {
  await invoke('plugin:clipboard-manager|write_text', { text })
}
