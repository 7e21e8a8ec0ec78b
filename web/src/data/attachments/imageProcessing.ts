/// Preparing an image for attachment: a display copy no wider than the display width, with the
/// unscaled original kept beside it. Decoding and encoding use the web view's own image support.

/// The widest display image, in pixels.
export const MAX_DISPLAY_WIDTH = 1280

// Vector and animated images are stored as they are.
const RESIZABLE = new Set(['image/png', 'image/jpeg', 'image/webp'])
const LOSSY_QUALITY = 0.85

export interface ImageSize {
  width: number
  height: number
}

export interface ProcessedImage {
  displayBlob: Blob
  /// The unscaled image, only when the display image was scaled down.
  originalBlob: Blob | null
  width: number | null
  height: number | null
  displayWidth: number | null
  displayHeight: number | null
}

/// The size of an image scaled down to the width, or null when it already fits. The height never
/// rounds down to 0.
export function scaledSize(width: number, height: number, maxWidth: number): ImageSize | null {
  if (width <= maxWidth) return null
  return { width: maxWidth, height: Math.max(1, Math.round((height * maxWidth) / width)) }
}

/// The image's pixel size, or null when the web view cannot decode it (or it has no size of its own).
export async function readDimensions(blob: Blob): Promise<ImageSize | null> {
  // An image element, unlike createImageBitmap, also decodes SVG.
  const url = URL.createObjectURL(blob)
  try {
    const image = new Image()
    image.src = url
    await image.decode()
    return image.naturalWidth > 0 && image.naturalHeight > 0 ? { width: image.naturalWidth, height: image.naturalHeight } : null
  } catch {
    return null
  } finally {
    URL.revokeObjectURL(url)
  }
}

function unchanged(blob: Blob, size: ImageSize | null): ProcessedImage {
  const width = size?.width ?? null
  const height = size?.height ?? null
  return { displayBlob: blob, originalBlob: null, width, height, displayWidth: width, displayHeight: height }
}

function encode(canvas: HTMLCanvasElement, type: string): Promise<Blob | null> {
  return new Promise((resolve) => canvas.toBlob(resolve, type, type === 'image/png' ? undefined : LOSSY_QUALITY))
}

/// Scales a PNG, JPEG or WebP image wider than `maxWidth` down to that width, in its own type; other
/// images and narrow ones come back unchanged. A decoding failure of a scalable type is passed on.
export async function processImage(blob: Blob, maxWidth: number = MAX_DISPLAY_WIDTH): Promise<ProcessedImage> {
  if (!RESIZABLE.has(blob.type)) return unchanged(blob, await readDimensions(blob))
  const bitmap = await createImageBitmap(blob)
  try {
    const size = { width: bitmap.width, height: bitmap.height }
    const target = scaledSize(size.width, size.height, maxWidth)
    if (!target) return unchanged(blob, size)
    const canvas = document.createElement('canvas')
    canvas.width = target.width
    canvas.height = target.height
    const context = canvas.getContext('2d')
    if (!context) throw new Error('캔버스를 사용할 수 없습니다')
    context.drawImage(bitmap, 0, 0, target.width, target.height)
    const scaled = await encode(canvas, blob.type)
    if (!scaled) throw new Error('이미지 축소에 실패했습니다')
    // An engine without an encoder for the type hands back PNG; under the original's extension that
    // would be a mislabelled file, so the image is kept unscaled instead.
    if (scaled.type !== blob.type) return unchanged(blob, size)
    return { displayBlob: scaled, originalBlob: blob, ...size, displayWidth: target.width, displayHeight: target.height }
  } finally {
    bitmap.close()
  }
}
