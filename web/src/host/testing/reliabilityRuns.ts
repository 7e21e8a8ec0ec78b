/// How long a reliability test of the page runs, read the way the shell's suites read it: its
/// everyday count of runs, or in the long runs ORVANE_RELIABILITY_RUNS times the runs one long-run
/// unit takes. The seed comes from ORVANE_RELIABILITY_SEED, so a failing long run can be repeated.
/// Not for the page bundle.
export interface ReliabilityRuns {
  seed: number
  runs: number
  /// "seed 24, 5 runs", for a failure message.
  describe(): string
}

function positiveNumber(name: string): number {
  const text = process.env[name] ?? ''
  const value = /^\d+$/.test(text) ? Number(text) : 0
  return value > 0 ? value : 0
}

export function reliabilityRuns(everyday: number, perLongRun = 1): ReliabilityRuns {
  const seed = positiveNumber('ORVANE_RELIABILITY_SEED') || 24
  const longRuns = positiveNumber('ORVANE_RELIABILITY_RUNS')
  const runs = longRuns ? longRuns * perLongRun : everyday
  return { seed, runs, describe: () => `seed ${seed}, ${runs} runs` }
}

/// The one figure a reliability test reports, as "name: value unit".
export function printFigure(name: string, value: number, unit: string): void {
  console.log(`${name}: ${value} ${unit}`)
}

/// A small deterministic generator (mulberry32), so one seed always makes the same inputs.
export interface SeededRandom {
  /// In [0, 1).
  next(): number
  /// An integer in [0, n).
  int(n: number): number
  pick<T>(items: readonly T[]): T
  bytes(n: number): Uint8Array<ArrayBuffer>
}

export function seededRandom(seed: number): SeededRandom {
  let state = seed >>> 0
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0
    let t = state
    t = Math.imul(t ^ (t >>> 15), t | 1)
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61)
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296
  }
  const int = (n: number) => Math.floor(next() * n)
  return {
    next,
    int,
    pick: (items) => items[int(items.length)],
    bytes: (n) => Uint8Array.from({ length: n }, () => int(256)),
  }
}
