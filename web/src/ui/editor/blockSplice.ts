/// Plans the reparse of one edit as the old tree with the top-level blocks around the edit
/// parsed anew, so a keystroke costs the blocks it touches, not the note above it.
import { NodeProp, NodeType, Tree, type Input, type SyntaxNode, type TreeFragment } from '@lezer/common'

// Blocks that a blank line after them always ends, whatever the next line holds. Lists, quotes,
// code and HTML blocks can go on past a blank line, so no cut is made after them.
const CLOSED_BY_BLANK_LINE = new Set([
  'Paragraph',
  'ATXHeading1',
  'ATXHeading2',
  'ATXHeading3',
  'ATXHeading4',
  'ATXHeading5',
  'ATXHeading6',
  'HorizontalRule',
  'Table',
])

// How many top-level blocks are tried on each side of the edit before the plain reparse is used.
const SEARCH_LIMIT = 64
// Lines longer than this are not read back to find where they start.
const LINE_LIMIT = 512

/// Where the old tree is cut: `[0, start)` and, with `rejoin`, the old tree from `rejoin` on
/// (old positions, moved by `-offset`) are kept; the text between is parsed on its own.
export interface SplicePlan {
  old: Tree
  start: number
  /// The end of the text parsed anew, in the new document.
  end: number
  rejoin: number | null
  offset: number
}

function isBlank(text: string): boolean {
  return /^[ \t]*$/.test(text)
}

// The start of the line `pos` is on, when only indentation stands before `pos`.
function lineStartOf(input: Input, pos: number): number | null {
  const before = input.read(Math.max(0, pos - LINE_LIMIT), pos)
  const newline = before.lastIndexOf('\n')
  if (newline < 0 && pos > LINE_LIMIT) return null
  return isBlank(before.slice(newline + 1)) ? pos - before.length + newline + 1 : null
}

// The start of the blank line that ends just before `lineStart`, or null when that line has text.
function blankLineBefore(input: Input, lineStart: number): number | null {
  if (lineStart === 0) return null
  const before = input.read(Math.max(0, lineStart - 1 - LINE_LIMIT), lineStart - 1)
  const newline = before.lastIndexOf('\n')
  if (newline < 0 && lineStart - 1 > LINE_LIMIT) return null
  return isBlank(before.slice(newline + 1)) ? lineStart - 1 - before.length + newline + 1 : null
}

// A block is a clean cut when the parser starts it with nothing open: first in the note, or
// after a blank line that closed the block before it. `shift` maps old positions to the text read.
function cleanCut(input: Input, block: SyntaxNode, shift: number): { line: number; blank: number | null } | null {
  const line = lineStartOf(input, block.from - shift)
  if (line === null) return null
  const previous = block.prevSibling
  if (!previous) return { line, blank: null }
  if (!CLOSED_BY_BLANK_LINE.has(previous.name)) return null
  const blank = blankLineBefore(input, line)
  return blank === null ? null : { line, blank }
}

/// The cut around the one edit between `fragments`' two pieces of the last tree, or null when
/// the fragments are not of that shape or no clean cut is near.
export function planSplice(input: Input, fragments: readonly TreeFragment[]): SplicePlan | null {
  const head = fragments[0]
  if (!head || head.from !== 0 || head.offset !== 0) return null
  const old = head.tree
  const pieces = fragments.filter((fragment) => fragment.tree === old)
  if (pieces.length > 2) return null
  const tail = pieces[1]
  const top = old.topNode

  let start: number | null = null
  let block = top.childBefore(head.to + 1)
  for (let tries = 0; block && tries < SEARCH_LIMIT && start === null; tries++, block = block.prevSibling) {
    start = cleanCut(input, block, 0)?.line ?? null
  }
  if (block === null && start === null) start = 0
  if (start === null) return null
  if (!tail) return { old, start, end: input.length, rejoin: null, offset: 0 }

  // The edit ends at `tail.from`; a rejoining block needs the newline before its blank line kept.
  const offset = tail.offset
  block = top.childAfter(tail.from + offset)
  for (let tries = 0; block && tries < SEARCH_LIMIT; tries++, block = block.nextSibling) {
    if (block.from - offset <= tail.from) continue
    const cut = cleanCut(input, block, offset)
    if (cut && cut.blank !== null && cut.blank - 1 >= tail.from) {
      return { old, start, end: cut.line, rejoin: cut.line + offset, offset }
    }
  }
  return null
}

// Pushes the subtrees of `tree` (at `base`) that lie wholly inside `from..to`, entering only the
// parser's anonymous grouping nodes; false when a block would have to be split.
function collect(tree: Tree, base: number, from: number, to: number, shift: number, children: Tree[], positions: number[]): boolean {
  for (let i = 0; i < tree.children.length; i++) {
    const child = tree.children[i]
    const childFrom = base + tree.positions[i]
    const childTo = childFrom + child.length
    if (childTo <= from || childFrom >= to) continue
    if (!(child instanceof Tree)) return false
    if (childFrom >= from && childTo <= to) {
      children.push(child)
      positions.push(childFrom - shift)
    } else if (!child.type.isAnonymous || !collect(child, childFrom, from, to, shift, children, positions)) {
      return false
    }
  }
  return true
}

type RootProps = [NodeProp<number> | number, number][]

// A parse stopped early marks its root with where its nested parses stopped, the one property a
// root carries; the old mark moves with the kept parts. Null for any other property.
function stopMarks(plan: SplicePlan, fresh: Tree): RootProps | null {
  const marks = [...plan.old.propValues, ...fresh.propValues]
  if (marks.some(([prop, value]) => typeof value !== 'number' || prop !== marks[0][0])) return null
  let stop = Infinity
  for (const [, value] of fresh.propValues) stop = Math.min(stop, value)
  for (const [, value] of plan.old.propValues) {
    if (value < plan.start) stop = Math.min(stop, value)
    else if (plan.rejoin !== null) stop = Math.min(stop, Math.max(plan.end, value - plan.offset))
  }
  return stop === Infinity ? [] : [[marks[0][0], stop]]
}

/// The new document's tree: the kept parts of the old one around `fresh`, the parse of
/// `plan.start..plan.end`. Null when `fresh` leaves a block open at a rejoin point.
export function splicedTree(plan: SplicePlan, fresh: Tree, length: number): Tree | null {
  if (plan.rejoin !== null) {
    const last = fresh.topNode.lastChild
    if (last && !CLOSED_BY_BLANK_LINE.has(last.name)) return null
  }
  const children: Tree[] = []
  const positions: number[] = []
  if (!collect(plan.old, 0, 0, plan.start, 0, children, positions)) return null
  if (!collect(fresh, plan.start, plan.start, plan.start + fresh.length, 0, children, positions)) return null
  if (plan.rejoin !== null && !collect(plan.old, 0, plan.rejoin, plan.old.length, plan.offset, children, positions)) return null
  const hash = children[0]?.prop(NodeProp.contextHash)
  const marks = stopMarks(plan, fresh)
  if (hash === undefined || !marks) return null
  const grouped: [NodeProp<number>, number][] = [[NodeProp.contextHash, hash]]
  return new Tree(plan.old.type, children, positions, length, marks).balance({
    makeTree: (nodes, at, size) => new Tree(NodeType.none, nodes, at, size, grouped),
  })
}
