/// Saves downloaded bytes where the user chooses, under the server's name without its folders.
import { writeBlobToUserPath } from '../../imageExport/saveImageFile'

/// The last part of a name that may carry folders (either slash), so the dialog never starts in
/// a folder the server named.
export function baseFileName(name: string): string {
  return name.split(/[\\/]/).pop() ?? ''
}

/// Resolves false when the user cancelled the dialog; the shell's error passes through.
export async function saveBytesToUserPath(bytes: Uint8Array, fileName: string): Promise<boolean> {
  const saved = await writeBlobToUserPath(new Blob([bytes as Uint8Array<ArrayBuffer>]), baseFileName(fileName), '첨부파일')
  return saved === 'saved'
}
