/// The references a user attaches to a conversation: their own cards and folders.

export const MAX_ATTACHMENTS = 5

export interface AttachedRef {
  type: 'item' | 'folder'
  id: number
  /// As last seen.
  title: string
  kind?: 'memo' | 'todo'
  /// The card or folder was found deleted.
  missing?: boolean
}

/// At most five valid references out of any stored value.
export function sanitizeAttachments(value: unknown): AttachedRef[] {
  if (!Array.isArray(value)) return []
  const refs: AttachedRef[] = []
  for (const entry of value) {
    if (refs.length >= MAX_ATTACHMENTS) break
    if (typeof entry !== 'object' || entry === null) continue
    const { type, id, title, kind, missing } = entry as Record<string, unknown>
    if ((type !== 'item' && type !== 'folder') || typeof id !== 'number' || !Number.isFinite(id)) continue
    const ref: AttachedRef = { type, id, title: typeof title === 'string' ? title : '' }
    if (kind === 'memo' || kind === 'todo') ref.kind = kind
    if (missing === true) ref.missing = true
    refs.push(ref)
  }
  return refs
}
