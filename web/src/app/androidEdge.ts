/// Edge-to-edge layout in the Android shell, whose status-bar bridge is absent everywhere else.

interface StatusBarBridge {
  setDarkTheme(dark: boolean): void
}

declare global {
  interface Window {
    lnStatusBar?: StatusBarBridge
  }
}

/// "dark" when the document carries the dark theme, else "light".
export function currentTheme(): 'dark' | 'light' {
  return document.documentElement.getAttribute('data-theme') === 'dark' ? 'dark' : 'light'
}

/// Tells the Android system bars which theme the page shows; nothing happens on other platforms.
export function syncAndroidSystemBars(theme: 'dark' | 'light'): void {
  try {
    window.lnStatusBar?.setDarkTheme(theme === 'dark')
  } catch {
    // A failing bridge leaves the bars as they are.
  }
}

/// Lays the page under the Android system bars and matches their colour to the theme.
export function applyAndroidEdge(): void {
  if (!window.lnStatusBar) return
  document.documentElement.classList.add('ln-android-edge')
  syncAndroidSystemBars(currentTheme())
}
