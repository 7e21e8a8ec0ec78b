/// Theme and formatting: what the workspace applies at start and the two settings tabs that change it.
export { FormatSettings } from './FormatSettings'
export { FeatureSettings } from './FeatureSettings'
export {
  applyMdColors,
  applyTheme,
  currentTheme,
  isMdColorHex,
  mdColorDefaults,
  resolveMdColor,
  syncAndroidSystemBars,
  THEME_META_COLOR,
  THEME_STORAGE_KEY,
} from './theme'
export type { Theme } from './theme'
