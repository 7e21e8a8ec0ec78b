/// Saving images to the phone's gallery in the mobile builds: through the Android shell's media
/// bridge, or the iOS shell's command; the desktop has neither.
import { getAttachmentOriginalName } from '../../data/attachments/attachmentRows'
import { attachmentIdFromUrl } from '../../data/attachments/exportNames'
import { IS_IOS } from '../../data/runtime'
import { invoke } from '../../host/invoke'

export interface MediaBridge {
  /// Saves the base64 image under the name; answers "ok" or the reason it could not.
  saveImage(base64: string, fileName: string): string
}

declare global {
  interface Window {
    lnMedia?: Partial<MediaBridge>
  }
}

/// The Android shell's media bridge, when it offers saving.
export function galleryBridge(): MediaBridge | null {
  const bridge = typeof window === 'undefined' ? undefined : window.lnMedia
  return bridge && typeof bridge.saveImage === 'function' ? (bridge as MediaBridge) : null
}

export const canSaveToGallery = (): boolean => galleryBridge() !== null || IS_IOS

/// Rejects with the bridge's answer, or when this device cannot save to a gallery.
export async function saveImageToGallery(base64: string, fileName: string): Promise<void> {
  const bridge = galleryBridge()
  if (bridge) {
    const answer = bridge.saveImage(base64, fileName)
    if (answer !== 'ok') throw new Error(answer || '갤러리 저장에 실패했습니다')
    return
  }
  if (IS_IOS) {
    await invoke('save_gallery_image', { data_base64: base64, file_name: fileName })
    return
  }
  throw new Error('갤러리 저장을 지원하지 않는 기기입니다')
}

/// The name an attachment image is saved under: its stored original name, else the address's
/// last segment, else "image.png".
export async function galleryFileName(address: string): Promise<string> {
  const id = attachmentIdFromUrl(address)
  const original = id ? await getAttachmentOriginalName(id).catch(() => null) : null
  if (original) return original
  const path = address.split(/[?#]/)[0]
  let last = path.slice(path.lastIndexOf('/') + 1)
  try {
    last = decodeURIComponent(last)
  } catch {
    // A malformed escape: the segment as it stands names the file.
  }
  return last || 'image.png'
}
