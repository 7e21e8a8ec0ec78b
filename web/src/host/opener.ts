import { invoke } from './invoke'

/// Opens an address with the system's handler. The shell admits only mailto:, tel:, http: and
/// https: addresses and rejects anything else with its "Not allowed to open url" text.
export function openUrl(url: string): Promise<void> {
  return invoke<void>('plugin:opener|open_url', { url })
}
