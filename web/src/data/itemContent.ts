/// Which card changes count as content changes.

export const ITEM_CONTENT_FIELDS = ['kind', 'title', 'content', 'completed'] as const

type ContentFields = Partial<Record<(typeof ITEM_CONTENT_FIELDS)[number], unknown>>

/// True when the patch changes kind, title, content or completion of the stored card.
export function itemContentChanged(patch: ContentFields, stored: ContentFields): boolean {
  return ITEM_CONTENT_FIELDS.some((field) => {
    if (!(field in patch)) return false
    if (field === 'completed') return Boolean(patch.completed) !== Boolean(stored.completed)
    return String(patch[field] ?? '') !== String(stored[field] ?? '')
  })
}
