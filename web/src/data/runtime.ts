/// Where the page runs: inside the shell or a plain browser, desktop or mobile screens, iOS or Android.
/// Computed once when this module loads; a change of the inputs takes effect at the next page load.
import { shellBridge } from '../host'

function hasNavigator(): boolean {
  return typeof navigator !== 'undefined'
}

const uaIos =
  hasNavigator() &&
  (/iPhone|iPad/i.test(navigator.userAgent) || (navigator.platform === 'MacIntel' && navigator.maxTouchPoints > 1))

const uaMobile = (hasNavigator() && /Android/i.test(navigator.userAgent)) || uaIos

// Set by hand to view the mobile screens in a desktop shell; nothing in the page writes it.
function readForcedMobile(): boolean {
  try {
    return localStorage.getItem('ln_force_mobile') === '1'
  } catch {
    return false
  }
}

/// True inside the shell, whose bridge offers `invoke`.
export const IS_SHELL: boolean = shellBridge()?.invoke !== undefined

/// True inside the shell on a phone or tablet, or when `ln_force_mobile` is "1".
export const IS_MOBILE: boolean = IS_SHELL && (uaMobile || readForcedMobile())

/// True for the mobile screens on iOS or iPadOS.
export const IS_IOS: boolean = IS_MOBILE && uaIos

/// True for the mobile screens on Android.
export const IS_ANDROID: boolean = IS_MOBILE && hasNavigator() && /Android/i.test(navigator.userAgent)
