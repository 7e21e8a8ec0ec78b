/// The live interim transcript of dictation, shown at the cursor without being part of the text.
import { StateEffect, StateField } from '@codemirror/state'
import { Decoration, EditorView, WidgetType } from '@codemirror/view'

/// Carries the interim transcript; "" for none.
export const setVoiceGhostEffect = StateEffect.define<string>()

export const voiceGhostField = StateField.define<string>({
  create: () => '',
  update(text, tr) {
    for (const effect of tr.effects) if (effect.is(setVoiceGhostEffect)) text = effect.value
    return text
  },
})

class VoiceGhostWidget extends WidgetType {
  constructor(readonly text: string) {
    super()
  }

  eq(other: VoiceGhostWidget): boolean {
    return other.text === this.text
  }

  toDOM(): HTMLElement {
    const ghost = document.createElement('span')
    ghost.className = 'cm-voice-ghost'
    ghost.textContent = this.text
    return ghost
  }
}

/// The ghost text after the main cursor, while there is one.
export const voiceGhostDecorations = EditorView.decorations.compute([voiceGhostField, 'selection'], (state) => {
  const text = state.field(voiceGhostField)
  if (!text) return Decoration.none
  const widget = Decoration.widget({ widget: new VoiceGhostWidget(text), side: 1 })
  return Decoration.set([widget.range(state.selection.main.head)])
})
