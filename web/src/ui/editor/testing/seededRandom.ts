/// Small deterministic generator, so a failing sequence of random steps can be replayed from its seed.
export function seededRandom(seed: number): () => number {
  let value = seed
  return () => {
    value = (value * 1103515245 + 12345) % 2147483648
    return value / 2147483648
  }
}
