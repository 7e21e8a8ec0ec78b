const NON_TEXT_INPUTS = new Set(['checkbox', 'radio', 'button', 'submit', 'reset', 'range', 'color', 'file', 'image'])

/// True when a key event comes from where the user types: a text input, a text area, an editor or
/// an editable element. Workspace shortcuts leave those keys alone.
export function isEditableTarget(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false
  if (target instanceof HTMLInputElement) return !NON_TEXT_INPUTS.has(target.type)
  if (target instanceof HTMLTextAreaElement) return true
  if (target.closest('.cm-editor')) return true
  return target instanceof HTMLElement && target.isContentEditable
}
