/// Saves downloaded bytes where the user chooses: inside the shell through the save dialog and
/// `save_binary_file`, in a plain browser as a download.
import { toBase64 } from '../../../data/base64'
import { IS_SHELL } from '../../../data/runtime'
import { saveDialog } from '../../../host/dialog'
import { invoke } from '../../../host/invoke'

/// The last part of a name that may carry folders (either slash), so the dialog never starts in
/// a folder the server named.
export function baseFileName(name: string): string {
  return name.split(/[\\/]/).pop() ?? ''
}

/// Resolves false when the user cancelled the dialog; the shell's error passes through.
export async function saveBytesToUserPath(bytes: Uint8Array, fileName: string): Promise<boolean> {
  const name = baseFileName(fileName)
  if (IS_SHELL) {
    const extension = /\.([A-Za-z0-9]+)$/.exec(name)?.[1]
    const path = await saveDialog({ defaultPath: name, ...(extension ? { filters: [{ name: '첨부파일', extensions: [extension] }] } : {}) })
    if (!path) return false
    await invoke('save_binary_file', { path, dataBase64: toBase64(bytes) })
    return true
  }
  const url = URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>]))
  try {
    const link = document.createElement('a')
    link.href = url
    link.download = name
    link.click()
  } finally {
    URL.revokeObjectURL(url)
  }
  return true
}
