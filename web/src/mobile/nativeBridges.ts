/// The objects the phone shells put on `window`; none of them exists on the desktop.

export interface WidgetsBridge {
  /// Hands the home-screen widgets their snapshot, as JSON text.
  update?(json: string): void
  /// The tab the app was launched for ("search", "chat" or ""), cleared by the call.
  takeLaunchTab?(): string
  /// Asks the system to raise the keyboard.
  showKeyboard?(): void
}

export interface InsetsBridge {
  top(): number
  bottom(): number
  left?(): number
  right?(): number
  /// The keyboard's height, 0 while it is closed.
  ime?(): number
}

declare global {
  interface Window {
    lnWidgets?: WidgetsBridge
    lnInsets?: InsetsBridge
  }
}

/// The value of a bridge call, or the fallback when the bridge or the method is missing or throws.
export function callBridge<T>(call: () => T | undefined, fallback: T): T {
  try {
    return call() ?? fallback
  } catch {
    return fallback
  }
}
