/// The one image whose markdown the user asked to see instead of the picture.
import { StateEffect, StateField } from '@codemirror/state'

/// Carries the image's markdown address, or null to draw every image again.
export const setImageTextMode = StateEffect.define<string | null>()

export const imageTextModeField = StateField.define<string | null>({
  create: () => null,
  update(address, tr) {
    for (const effect of tr.effects) if (effect.is(setImageTextMode)) address = effect.value
    return address
  },
})
