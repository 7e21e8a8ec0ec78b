import { Facet } from '@codemirror/state'

/// Told after the image widget's delete button removed an image: its markdown address and the
/// whole document after the deletion.
export type ImageDeleteHandler = (address: string, text: string) => void

/// The editor component's image-delete callback; the first one provided wins.
export const imageDeleteHandlerFacet = Facet.define<ImageDeleteHandler, ImageDeleteHandler | null>({
  combine: (handlers) => handlers[0] ?? null,
})
