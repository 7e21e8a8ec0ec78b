/// The assistant's image descriptions as the attachment store starts them for a new image.
import { createPort } from './port'

export interface ImageDescriptionService {
  /// Describes the image in the background and stores the description; failures are its own.
  generateDescription(attachmentId: string, image: Blob, address: string): Promise<void>
}

// Until the assistant's describer is connected, new images stay without a description.
export const imageDescriptions = createPort<ImageDescriptionService>({ generateDescription: async () => undefined })
