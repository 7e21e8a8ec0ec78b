/// Attaching an image to a card: the files, the row, the background description and the link.
import { imageDescriptions } from '../ports/imageDescriptions'
import { vaultDelete } from '../vaultBridge'
import { newUid } from '../vaultNames'
import { uploadBytes } from './attachmentFiles'
import { attachmentNames, currentMonthDir, EXT_BY_MIME, imageMarkdown, isSupportedImage, vaultRelOf } from './attachmentNames'
import { insertAttachment } from './attachmentRows'
import { MAX_DISPLAY_WIDTH, processImage } from './imageProcessing'

/// Stores the image (scaled down to `maxWidth`, the original kept) for the card and answers its
/// markdown image link. An unsupported type fails before anything is stored; a later failure removes
/// the files already stored.
export async function attachImage(file: Blob, name: string, itemId: number | null, maxWidth: number = MAX_DISPLAY_WIDTH): Promise<string> {
  if (!isSupportedImage(file.type)) throw new Error('지원하지 않는 이미지 형식입니다: ' + (file.type || '알 수 없음'))
  const processed = await processImage(file, maxWidth)
  const names = attachmentNames(currentMonthDir(), newUid(), EXT_BY_MIME[file.type])
  const stored: string[] = []
  try {
    await uploadBytes(names.display, processed.displayBlob)
    stored.push(names.display)
    if (processed.originalBlob) {
      await uploadBytes(names.original, processed.originalBlob)
      stored.push(names.original)
    }
    await insertAttachment({
      id: names.id,
      itemId,
      originalName: name,
      mime: file.type,
      sizeBytes: file.size,
      width: processed.width,
      height: processed.height,
      displayPath: vaultRelOf(names.display),
      originalPath: processed.originalBlob ? vaultRelOf(names.original) : null,
      displaySizeBytes: processed.displayBlob.size,
      displayWidth: processed.displayWidth,
      displayHeight: processed.displayHeight,
    })
  } catch (error) {
    for (const done of stored) await vaultDelete(vaultRelOf(done)).catch(() => undefined)
    throw error
  }
  // Not awaited: the link goes into the note now, the description follows when it is ready.
  const describer = imageDescriptions.current
  void Promise.resolve()
    .then(() => describer.generateDescription(names.id, processed.displayBlob, names.address))
    .catch(() => undefined)
  return imageMarkdown(name, names.address)
}
