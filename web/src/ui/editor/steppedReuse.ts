/// Lets an incremental markdown parse take the untouched parts of the old tree in large pieces.
import { Parser, TreeFragment, type Input, type PartialParse } from '@lezer/common'

// The markdown parser reuses, in one pass over a fragment, only nodes of at most a quarter of the
// text before the pass's start. A fragment from the top of the note would therefore be taken block
// by block, so a keystroke costs the whole note above it. Fragments cut where the position doubles
// start each pass far enough in to take the balanced tree's big nodes: a few dozen per pass.
const FIRST_STEP = 4096

/// `fragments` with each one cut at positions that double from FIRST_STEP. The pieces point into
/// the same trees and are open where cut, so the parser checks every seam as it checks any gap.
export function steppedFragments(fragments: readonly TreeFragment[]): readonly TreeFragment[] {
  const stepped: TreeFragment[] = []
  for (const fragment of fragments) {
    let from = fragment.from
    let openStart = fragment.openStart
    for (let cut = Math.max(2 * from, from + FIRST_STEP); cut < fragment.to; cut = 2 * cut) {
      stepped.push(new TreeFragment(from, cut, fragment.tree, fragment.offset, openStart, true))
      from = cut
      openStart = true
    }
    stepped.push(new TreeFragment(from, fragment.to, fragment.tree, fragment.offset, openStart, fragment.openEnd))
  }
  return stepped
}

/// `inner` handed its old trees as stepped fragments; the trees it builds are its own.
export class SteppedReuseParser extends Parser {
  constructor(private readonly inner: Parser) {
    super()
  }

  createParse(input: Input, fragments: readonly TreeFragment[], ranges: readonly { from: number; to: number }[]): PartialParse {

    return this.inner.startParse(input, steppedFragments(fragments), ranges)
  }
}
