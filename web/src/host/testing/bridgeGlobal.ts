/// A stand-in for `window` that carries the given bridge object (or none), for tests that stub globals.
export function windowWithBridge(bridge?: object): Record<string, unknown> {
  return bridge ? { __ORVANE__: bridge } : {}
}
