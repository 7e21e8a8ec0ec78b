/// Local files as the page may load them.
import { shellBridge } from './invoke'

/// The URL under which the page loads a local file (an attachment image, say). The shell serves it
/// only inside its asset scope. Outside the shell the path comes back unchanged.
export function convertFileSrc(path: string): string {
  return shellBridge()?.convertFileSrc(path) ?? path
}
