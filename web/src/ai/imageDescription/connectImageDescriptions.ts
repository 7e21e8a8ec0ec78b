/// Hands the background image description to the attachment store, which starts it for every new image.
import { imageDescriptions } from '../../data/ports/imageDescriptions'
import { generateDescription } from './attachmentDescriptions'

export function connectImageDescriptions(): () => void {
  return imageDescriptions.provide({ generateDescription })
}
