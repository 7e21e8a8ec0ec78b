/// How long any wait of a page test may take before it fails; generous for a loaded 2-core machine.
export const WAIT_LIMIT_MS = 10_000
