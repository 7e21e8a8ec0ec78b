/// Notion's option colours on the theme's folder palette, for the chips of select values.

const PALETTE_INDEX: Record<string, number> = { yellow: 0, brown: 1, orange: 1, red: 2, pink: 3, purple: 4, blue: 5, green: 9 }

/// The folder palette index of a Notion colour; null for "default", "gray" and unknown names.
export function notionColorIndex(color: string): number | null {
  return Object.hasOwn(PALETTE_INDEX, color) ? PALETTE_INDEX[color] : null
}
