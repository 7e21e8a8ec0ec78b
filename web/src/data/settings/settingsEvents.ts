/// The page-wide signal that settings were changed outside the panel showing them (by the chat's
/// settings tools, the live-preview switch, the built-in model refresh); open panels read them again.

export const SETTINGS_CHANGED_EVENT = 'app-settings-changed-by-chat'

export interface SettingsChangedDetail {
  keys: string[]
}

/// Tells every listener of this page that these keys changed.
export function dispatchSettingsChanged(keys: string[]): void {
  window.dispatchEvent(new CustomEvent<SettingsChangedDetail>(SETTINGS_CHANGED_EVENT, { detail: { keys } }))
}

/// Calls back with the changed keys for every signal; gives the function that stops listening.
export function onSettingsChanged(callback: (keys: string[]) => void): () => void {
  const listener = (event: Event) => callback((event as CustomEvent<SettingsChangedDetail>).detail?.keys ?? [])
  window.addEventListener(SETTINGS_CHANGED_EVENT, listener)
  return () => window.removeEventListener(SETTINGS_CHANGED_EVENT, listener)
}
