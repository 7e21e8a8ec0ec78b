/// The request that opens the image description dialog, from wherever an image is shown.

export interface ImageDescRequest {
  /// The image's address in the note's markdown.
  url: string
  /// Where the page can load the image's bytes from.
  fetchSrc: string
  alt: string
}

const listeners = new Set<(request: ImageDescRequest) => void>()

/// Opens the dialog for the image.
export function openImageDescModal(request: ImageDescRequest): void {
  for (const listener of listeners) listener(request)
}

/// Calls the listener with every request; answers the unsubscribe function.
export function subscribeImageDescModal(listener: (request: ImageDescRequest) => void): () => void {
  listeners.add(listener)
  return () => listeners.delete(listener)
}
