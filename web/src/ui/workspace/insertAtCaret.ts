/// Replaces the field's selection (the end of its value when it reports none) by the text, focuses
/// the field with the caret behind the text, and answers the new value.
export function insertAtCaret(field: HTMLInputElement | HTMLTextAreaElement, text: string): string {
  const { value } = field
  const start = field.selectionStart ?? value.length
  const end = field.selectionEnd ?? start
  const next = value.slice(0, start) + text + value.slice(end)
  field.value = next
  field.focus()
  const caret = start + text.length
  field.setSelectionRange(caret, caret)
  return next
}
