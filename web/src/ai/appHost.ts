/// The seam through which the chat reads what the workspace shows and opens its screens.

export type ScreenContext =
  | { screen: 'manual' | 'share' | 'home' | 'empty' }
  | { screen: 'settings' | 'integration'; tabLabel: string }
  | {
      screen: 'folder'
      folderId: number
      folderName: string
      editing?: { itemId: number; title: string; kind: string; fullscreen: boolean }
    }

export type NavigateTarget =
  | { kind: 'home' | 'manual' | 'todos' | 'notion' | 'share' }
  | { kind: 'settings' | 'integration'; tab?: string }
  | { kind: 'folder'; folderId: number }
  | { kind: 'note'; projectId: number; noteId: number }

export type NavigateResult = { ok: true; label: string } | { ok: false; reason: string }

export interface AppHost {
  getScreenContext(): ScreenContext
  navigate(target: NavigateTarget): NavigateResult
}

let registered: AppHost | null = null

/// Makes host the one app host; the returned function removes it while it is still the one.
export function registerAppHost(host: AppHost): () => void {
  registered = host
  return () => {
    if (registered === host) registered = null
  }
}

/// The registered host, or null (the mobile screens register none).
export function getAppHost(): AppHost | null {
  return registered
}
