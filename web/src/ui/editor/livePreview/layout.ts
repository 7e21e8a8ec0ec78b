/// Indentation of list, task and quote lines in live preview.
import type { SyntaxNode } from '@lezer/common'

export const LIST_INDENT_PX = 20
export const BULLET_WIDTH_PX = 12
export const CHECKBOX_WIDTH_PX = 18
export const QUOTE_PADDING_PX = 8

export const BULLET_CHARS = ['•', '◦', '▪'] as const

export function bulletChar(depth: number): string {
  return BULLET_CHARS[(depth - 1) % BULLET_CHARS.length]
}

/// The line style of a list line: padded by its depth, the first line hanging by `hang`.
export function indentStyle(depth: number, hang: number, extra: number): string {
  return `padding-left:${depth * LIST_INDENT_PX + extra}px;text-indent:${-hang}px`
}

/// How many bullet and ordered lists enclose the node (1 for an item of a top-level list).
export function listDepth(node: SyntaxNode): number {
  let depth = 0
  for (let at: SyntaxNode | null = node.parent; at; at = at.parent) {
    if (at.name === 'BulletList' || at.name === 'OrderedList') depth++
  }
  return depth
}
