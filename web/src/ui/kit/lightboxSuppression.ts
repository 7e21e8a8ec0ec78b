/// A short window in which clicks on attachment images do not open the lightbox.

let suppressedUntil = 0

/// Ignores image clicks for the given time; the editor calls it when an image drag ends, so that the
/// click ending the drag opens nothing. A later call replaces the deadline.
export function suppressLightbox(ms = 200): void {
  suppressedUntil = Date.now() + ms
}

export function isLightboxSuppressed(): boolean {
  return Date.now() < suppressedUntil
}
