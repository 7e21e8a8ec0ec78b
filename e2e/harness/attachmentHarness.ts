// The attachment store in the running app page, for tests of image decoding and the shell's saving.
// Built and injected by support/harnessBundle.ts; nothing of it ships with the product.
import { attachImage } from '../../web/src/data/attachments/attachImage'
import { deleteAttachmentIfUnreferenced } from '../../web/src/data/attachments/attachmentRemoval'
import { readDimensions } from '../../web/src/data/attachments/imageProcessing'
import { vaultReadBytes } from '../../web/src/data/vaultBridge'

export { attachImage, deleteAttachmentIfUnreferenced }

const ONE_PIXEL_GIF = 'R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw=='

/// A test image of the type and size, drawn by the page itself.
export async function makeImage(type: string, width: number, height: number): Promise<Blob> {
  if (type === 'image/svg+xml') {
    const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}"><rect width="100%" height="100%" fill="teal"/></svg>`
    return new Blob([svg], { type })
  }
  if (type === 'image/gif') return new Blob([Uint8Array.from(atob(ONE_PIXEL_GIF), (c) => c.charCodeAt(0))], { type })
  const canvas = document.createElement('canvas')
  canvas.width = width
  canvas.height = height
  const context = canvas.getContext('2d')!
  const gradient = context.createLinearGradient(0, 0, width, height)
  gradient.addColorStop(0, 'navy')
  gradient.addColorStop(1, 'orange')
  context.fillStyle = gradient
  context.fillRect(0, 0, width, height)
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, type))
  if (blob?.type !== type) throw new Error(`this browser cannot encode ${type}`)
  return blob
}

/// The pixel size of a stored vault file as the page decodes it, or null.
export async function storedSize(rel: string, type: string): Promise<{ width: number; height: number } | null> {
  const bytes = await vaultReadBytes(rel)
  return bytes ? readDimensions(new Blob([new Uint8Array(bytes)], { type })) : null
}
