/// Descriptions of attached images: made in the background for a new image or on demand, stored in
/// the attachment's row and sidecar, cached by address, and put in place of image links for searches
/// and prompts.
import { blobToDataUri } from '../../data/attachments/attachmentFiles'
import { getAttachmentDescriptions, setAttachmentDescription } from '../../data/attachments/attachmentRows'
import { descriptionCache } from '../../data/attachments/descriptionCache'
import { imageAnalysisSearchText, isStructuredImageAnalysis, serializeImageAnalysis } from '../../data/attachments/imageAnalysis'
import { replaceImageMarkdown } from '../../data/search/imageMarkdown'
import { extractImageUrls } from '../../data/textHelpers'
import { DESCRIBE_FAILED, describeImage } from './describeImage'

const SVG_TYPE = 'image/svg+xml'

async function analyzeAndStore(attachmentId: string | null, image: Blob, address: string): Promise<string> {
  const analysis = await describeImage(await blobToDataUri(image))
  const stored = serializeImageAnalysis(analysis)
  if (!imageAnalysisSearchText(stored)) throw new Error(DESCRIBE_FAILED)
  if (attachmentId) await setAttachmentDescription(attachmentId, stored)
  descriptionCache.set(address, stored)
  return stored
}

/// Describes a new image in the background; SVG images are skipped and every failure is ignored.
export async function generateDescription(attachmentId: string, image: Blob, address: string): Promise<void> {
  if (image.type === SVG_TYPE) return
  try {
    await analyzeAndStore(attachmentId, image, address)
  } catch {
    // The image stays without a description until the user asks for one.
  }
}

// The 16-hex-digit id in the address's file name, or null for an address that is not an attachment.
function attachmentIdOf(address: string): string | null {
  const name = address.split(/[?#]/)[0].split('/').pop() ?? ''
  return /^([0-9a-f]{16})\.[^.]+$/.exec(name)?.[1] ?? null
}

/// The image's stored description, analysing it first when it has only an older plain-text one (or
/// none, or `force`). `fetchSrc` is where the page loads the bytes from. Throws with the reason.
export async function getOrCreateAttachmentDescription(address: string, fetchSrc: string, options: { force?: boolean } = {}): Promise<string> {
  if (!options.force) {
    const cached = descriptionCache.get(address)
    if (cached && isStructuredImageAnalysis(cached)) return cached
    const stored = (await getAttachmentDescriptions([address])).get('/' + address.replace(/^\//, ''))
    if (stored && isStructuredImageAnalysis(stored)) {
      descriptionCache.set(address, stored)
      return stored
    }
  }
  let response: Response
  try {
    response = await fetch(fetchSrc)
  } catch {
    throw new Error('이미지를 읽을 수 없습니다')
  }
  if (!response.ok) throw new Error('이미지를 읽을 수 없습니다')
  const image = await response.blob()
  if (image.type === SVG_TYPE || /\.svg$/i.test(address)) throw new Error('SVG는 설명 생성을 지원하지 않습니다')
  return analyzeAndStore(attachmentIdOf(address), image, address)
}

/// The text with every image link replaced by its description, or by a space without one.
export async function expandImageDescriptions(text: string): Promise<string> {
  const addresses = extractImageUrls(text)
  if (addresses.length === 0) return replaceImageMarkdown(text, () => null)
  const missing = addresses.filter((address) => !descriptionCache.has(address))
  if (missing.length > 0) {
    try {
      const stored = await getAttachmentDescriptions(missing)
      for (const address of missing) {
        const description = stored.get('/' + address.replace(/^\//, ''))
        if (description) descriptionCache.set(address, description)
      }
    } catch {
      // Without the stored descriptions the links become spaces.
    }
  }
  return replaceImageMarkdown(text, (address) => {
    const cached = descriptionCache.get(address)
    return cached ? imageAnalysisSearchText(cached) || null : null
  })
}

/// The search texts of the cached descriptions of the text's images, one per distinct image; no database.
export function getCachedDescriptionsText(text: string): string {
  const texts = [...new Set(extractImageUrls(text))].map((address) => imageAnalysisSearchText(descriptionCache.get(address))).filter(Boolean)
  return texts.join('\n')
}
