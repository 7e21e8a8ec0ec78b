/// Image bytes put where the user wants them: inside the shell through the save dialog and
/// `save_binary_file`, in a plain browser as a download.
import { toBase64 } from '../../data/base64'
import { getAttachmentOriginalName } from '../../data/attachments/attachmentRows'
import { IS_SHELL } from '../../data/runtime'
import { saveDialog } from '../../host/dialog'
import { invoke } from '../../host/invoke'
import { attachmentExportFileName, attachmentIdFromUrl } from '../../data/attachments/exportNames'

export type ExportResult = 'saved' | 'cancelled'

/// The bytes as base64 text, as the shell's commands take them.
export async function blobToBase64(blob: Blob): Promise<string> {
  return toBase64(new Uint8Array(await blob.arrayBuffer()))
}

/// The original's bytes when it answers, else the display copy's.
export async function fetchImageBlob(displayUrl: string, originalUrl?: string | null): Promise<Blob> {
  if (originalUrl && originalUrl !== displayUrl) {
    try {
      const response = await fetch(originalUrl)
      if (response.ok) return await response.blob()
    } catch {
      // The display copy is the fallback.
    }
  }
  const response = await fetch(displayUrl)
  if (!response.ok) throw new Error('이미지를 읽을 수 없습니다')
  return response.blob()
}


/// Saves the bytes under the name; "cancelled" when the user closed the save dialog. The shell's
/// error text passes through unchanged.
export async function writeBlobToUserPath(blob: Blob, fileName: string, filterName = '이미지'): Promise<ExportResult> {
  if (IS_SHELL) {
    // A name without an extension gets no filter rather than a wrong one.
    const extension = /\.([A-Za-z0-9]+)$/.exec(fileName)?.[1]
    const path = await saveDialog({ defaultPath: fileName, ...(extension ? { filters: [{ name: filterName, extensions: [extension] }] } : {}) })
    if (!path) return 'cancelled'
    await invoke('save_binary_file', { path, dataBase64: await blobToBase64(blob) })
    return 'saved'
  }
  const url = URL.createObjectURL(blob)
  try {
    const link = document.createElement('a')
    link.href = url
    link.download = fileName
    link.click()
  } finally {
    URL.revokeObjectURL(url)
  }
  return 'saved'
}

export interface AttachmentImage {
  displaySrc: string
  originalSrc?: string | null
  markdownUrl: string
  alt?: string | null
}

/// Exports an attached image, the full-size original where it exists, under its stored name.
export async function exportAttachmentImage(image: AttachmentImage): Promise<ExportResult> {
  const blob = await fetchImageBlob(image.displaySrc, image.originalSrc)
  const id = attachmentIdFromUrl(image.markdownUrl)
  const originalName = id ? await getAttachmentOriginalName(id).catch(() => null) : null
  const name = attachmentExportFileName({ originalName, alt: image.alt, url: image.markdownUrl, mime: blob.type })
  return writeBlobToUserPath(blob, name)
}
