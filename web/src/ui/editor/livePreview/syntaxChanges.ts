/// Where a transaction changed the syntax tree: the parts of the new document whose decorations
/// may differ from the old ones mapped through the change.
import { syntaxTree } from '@codemirror/language'
import type { Transaction } from '@codemirror/state'
import type { SyntaxNode, Tree } from '@lezer/common'
import type { Span } from './imageSpans'

// The first top-level block that starts at or after `pos`.
function blockFrom(tree: Tree, pos: number): SyntaxNode | null {
  const node = tree.topNode.childAfter(pos)
  return node && node.from < pos ? node.nextSibling : node
}

// Where the new tree joins the old one again after the changes: the first top-level block that
// starts at the same place in both. From there on the text and so the parse are the same.
function rejoinPoint(tr: Transaction, oldTree: Tree, tree: Tree, oldEnd: number, end: number): number {
  let next = blockFrom(tree, end)
  let old = blockFrom(oldTree, oldEnd)
  while (next && old) {
    const oldFrom = tr.changes.mapPos(old.from)
    if (oldFrom === next.from) return next.from
    if (oldFrom < next.from) old = old.nextSibling
    else next = next.nextSibling
  }
  return tr.state.doc.length
}

/// The start of the top-level block holding or ending before `pos`.
export function blockStart(tree: Tree, pos: number): number {
  return tree.topNode.childBefore(pos)?.from ?? 0
}

/// The reparsed text around the changes, from the start of the first block they touch in either
/// tree, and the text the parser reached or dropped meanwhile; all of the note when the parser
/// advanced without a change.
export function syntaxChangedSpans(tr: Transaction): Span[] {
  const spans: Span[] = []
  const oldTree = syntaxTree(tr.startState)
  const tree = syntaxTree(tr.state)
  const length = tr.state.doc.length
  if (tr.docChanged) {
    let from = length
    let oldFrom = tr.startState.doc.length
    let end = 0
    let oldEnd = 0
    tr.changes.iterChangedRanges((fromA, toA, fromB, toB) => {
      from = Math.min(from, fromB)
      oldFrom = Math.min(oldFrom, fromA)
      end = Math.max(end, toB)
      oldEnd = Math.max(oldEnd, toA)
    })
    const start = Math.min(blockStart(tree, from), tr.changes.mapPos(blockStart(oldTree, oldFrom), -1))
    spans.push({ from: start, to: rejoinPoint(tr, oldTree, tree, oldEnd, end) })
  }
  if (oldTree !== tree) {
    const oldLength = tr.changes.mapPos(oldTree.length)
    if (oldLength !== tree.length) {
      const from = Math.min(oldLength, tree.length)
      spans.push({ from: Math.min(blockStart(tree, from), tr.changes.mapPos(blockStart(oldTree, oldTree.length))), to: Math.max(oldLength, tree.length) })
    } else if (!tr.docChanged) {
      spans.push({ from: 0, to: length })
    }
  }
  return spans
}
