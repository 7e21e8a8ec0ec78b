/// Larger parts of the workspace (the board, settings) come in chunks of their own, so the
/// first screen parses only what it shows.
import { lazy, Suspense, useState, type ComponentType, type ReactNode } from 'react'
import { PanelBoundary } from './kit/PanelBoundary'

export interface PreloadablePart<P extends object> {
  /// Renders the part, or the fallback while its chunk has not arrived yet.
  Part: ComponentType<P>
  /// Starts loading the chunk; resolves once the part renders without waiting.
  preload(): Promise<void>
}

/// Wraps a chunk's component so that, once preloaded, it renders at once like a plain import: no
/// fallback frame when the user first opens it. A part that fails to render shows the fault in its own place
/// (`name` tells which in the log); the rest of the page goes on.
export function preloadablePart<P extends object>(name: string, load: () => Promise<ComponentType<P>>, fallback: ReactNode): PreloadablePart<P> {
  let loaded: ComponentType<P> | null = null
  let loading: Promise<ComponentType<P>> | null = null
  const start = () => (loading ??= load().then((component) => (loaded = component)))
  const Lazy = lazy(() => start().then((component) => ({ default: component })))
  function Part(props: P) {
    // Fixed per mount: switching between the two forms would remount the part and lose its state.
    const [Loaded] = useState(() => loaded)
    return (
      <PanelBoundary name={name}>
        {Loaded ? (
          <Loaded {...props} />
        ) : (
          <Suspense fallback={fallback}>
            <Lazy {...props} />
          </Suspense>
        )}
      </PanelBoundary>
    )
  }
  return { Part, preload: () => start().then(() => undefined) }
}
