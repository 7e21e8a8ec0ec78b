/// Edge-to-edge layout in the Android shell, whose status-bar bridge is absent everywhere else.
import { currentTheme, syncAndroidSystemBars } from '../ui/theme/theme'

/// Lays the page under the Android system bars and matches their colour to the theme.
export function applyAndroidEdge(): void {
  if (!window.lnStatusBar) return
  document.documentElement.classList.add('ln-android-edge')
  syncAndroidSystemBars(currentTheme())
}
