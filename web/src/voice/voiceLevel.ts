/// The level the meters show, 0 to 1, for a raw level on the 16-bit scale: a square root, so quiet
/// speech still moves them, full at 5000.
export function levelFromRms(rms: number): number {
  return Math.min(1, Math.sqrt(Math.max(0, rms) / 5000))
}
