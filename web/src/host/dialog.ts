import { invoke } from './invoke'

export interface DialogFilter {
  name: string
  /** Extensions without the dot, such as "png". */
  extensions: string[]
}

export interface SaveDialogOptions {
  title?: string
  /** A folder, a file, or just the suggested file name. */
  defaultPath?: string
  filters?: DialogFilter[]
}

export interface OpenDialogOptions extends SaveDialogOptions {
  multiple?: boolean
  /** Choose folders instead of files. */
  directory?: boolean
}

/// Asks the user for files or folders to open. Resolves with the chosen path (a list of paths with
/// `multiple`), or null when the user cancelled.
export function openDialog(options: OpenDialogOptions & { multiple: true }): Promise<string[] | null>
export function openDialog(options?: OpenDialogOptions): Promise<string | null>
export function openDialog(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke<string | string[] | null>('plugin:dialog|open', { ...options })
}

/// Asks the user where to save. Resolves with the chosen path, or null when the user cancelled.
export function saveDialog(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke<string | null>('plugin:dialog|save', { ...options })
}
