/// The desktop's first reads, sent by the entry module before the rest of the page is fetched and
/// parsed, so that the shell answers them meanwhile.
import { IS_MOBILE } from '../data/runtime'
import { startFirstScreenReads, type FirstScreenReads } from '../ui/workspace/firstScreenReads'

/// Starts the workspace's first reads on the desktop; phones read as their screens mount.
export function startDesktopFirstScreen(): FirstScreenReads | null {
  return IS_MOBILE ? null : startFirstScreenReads()
}
