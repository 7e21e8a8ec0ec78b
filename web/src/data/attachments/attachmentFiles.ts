/// The bytes of attachment files, stored by the shell's `save_attachment`, which refuses names
/// outside the attachment naming rule and never overwrites a file.
import { invoke } from '../../host/invoke'
import { IS_MOBILE } from '../runtime'
import { emitVaultChangedOnMobile } from '../vaultBridge'
import { vaultRelOf } from './attachmentNames'

/// Reads the blob as a "data:" URI with the web view's file reader.
export function blobToDataUri(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader()
    reader.onload = () => resolve(String(reader.result))
    reader.onerror = () => reject(reader.error ?? new Error('이미지 읽기 실패'))
    reader.readAsDataURL(blob)
  })
}

/// Stores the blob under `name` (relative to the attachments folder); rejects with the shell's error,
/// of code `ALREADY_EXISTS` when the file is already there. The desktop sends the raw bytes;
/// mobile shells take base64 in JSON.
export async function saveAttachmentBytes(name: string, blob: Blob): Promise<void> {
  if (IS_MOBILE) {
    const uri = await blobToDataUri(blob)
    const comma = uri.indexOf(',')
    await invoke('save_attachment', { rel_path: name, data_base64: comma < 0 ? '' : uri.slice(comma + 1) })
    return
  }
  await invoke('save_attachment', new Uint8Array(await blob.arrayBuffer()), { headers: { 'rel-path': name } })
}

/// Stores the blob and, on mobile shells, announces the new file to the page's listeners.
export async function uploadBytes(name: string, blob: Blob): Promise<void> {
  await saveAttachmentBytes(name, blob)
  emitVaultChangedOnMobile([vaultRelOf(name)])
}
