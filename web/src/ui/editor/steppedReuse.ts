/// Lets an incremental markdown parse keep the untouched parts of the old tree in large pieces.
import { Parser, TreeFragment, type Input, type PartialParse, type Tree } from '@lezer/common'
import { planSplice, splicedTree, type SplicePlan } from './blockSplice'

// The markdown parser reuses, in one pass over a fragment, only nodes of at most a quarter of the
// text before the pass's start. A fragment from the top of the note would therefore be taken block
// by block, so a keystroke costs the whole note above it. Fragments cut where the position doubles
// start each pass far enough in to take the balanced tree's big nodes: a few dozen per pass.
const FIRST_STEP = 4096

/// `fragments` with each one cut at positions whose distance from `origin`, where the parse starts,
/// doubles from FIRST_STEP. The pieces point into the same trees and are open where cut, so the
/// parser checks every seam as it checks any gap.
export function steppedFragments(fragments: readonly TreeFragment[], origin = 0): readonly TreeFragment[] {
  const stepped: TreeFragment[] = []
  for (const fragment of fragments) {
    let from = fragment.from
    let openStart = fragment.openStart
    const distance = Math.max(0, from - origin)
    for (let cut = origin + Math.max(2 * distance, distance + FIRST_STEP); cut < fragment.to; cut = 2 * cut - origin) {
      stepped.push(new TreeFragment(from, cut, fragment.tree, fragment.offset, openStart, true))
      from = cut
      openStart = true
    }
    stepped.push(new TreeFragment(from, fragment.to, fragment.tree, fragment.offset, openStart, fragment.openEnd))
  }
  return stepped
}

/// `inner` reparsing only the blocks around a lone edit where the old tree allows, else handed its
/// old trees as stepped fragments; the trees it builds are its own.
export class SteppedReuseParser extends Parser {
  constructor(private readonly inner: Parser) {
    super()
  }

  createParse(input: Input, fragments: readonly TreeFragment[], ranges: readonly { from: number; to: number }[]): PartialParse {
    const whole = ranges.length === 1 && ranges[0].from === 0 && ranges[0].to === input.length
    const plan = whole ? planSplice(input, fragments) : null
    if (plan) return new SplicingParse(this.inner, input, fragments, ranges, plan)
    return this.inner.startParse(input, steppedFragments(fragments), ranges)
  }
}

// Parses the plan's text alone and sets it into the old tree; where that cannot hold (a block left
// open at the rejoin point, a tree too short for the parse's end), parses as a plain reparse does.
class SplicingParse implements PartialParse {
  stoppedAt: number | null = null
  private part: PartialParse | null
  private whole: PartialParse | null = null

  constructor(
    private readonly inner: Parser,
    private readonly input: Input,
    private readonly fragments: readonly TreeFragment[],
    private readonly ranges: readonly { from: number; to: number }[],
    private readonly plan: SplicePlan,
  ) {
    this.part = inner.startParse(input, steppedFragments(fragments, plan.start), [{ from: plan.start, to: plan.end }])
  }

  get parsedPos(): number {
    return this.whole ? this.whole.parsedPos : this.part ? this.part.parsedPos : this.input.length
  }

  stopAt(pos: number): void {
    this.stoppedAt = pos
    this.whole?.stopAt(pos)
    // A part that runs to the end of the text stops where the whole parse would.
    if (this.plan.rejoin === null) this.part?.stopAt(pos)
  }

  advance(): Tree | null {
    if (this.part) {
      const fresh = this.part.advance()
      if (!fresh) return null
      this.part = null
      const { plan } = this
      const length = plan.rejoin === null ? plan.start + fresh.length : plan.old.length - plan.offset
      const tree = length >= (this.stoppedAt ?? this.input.length) ? splicedTree(plan, fresh, length) : null
      if (tree) return tree
      this.whole = this.inner.startParse(this.input, steppedFragments(this.fragments), this.ranges)
      if (this.stoppedAt !== null) this.whole.stopAt(this.stoppedAt)
      return null
    }
    return this.whole!.advance()
  }
}
