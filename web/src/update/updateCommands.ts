/// The shell's self-update commands and their progress event.
import { listen, type UnlistenFn } from '../host/events'
import { invoke } from '../host/invoke'

/// The answer of an update check; `date` begins with the release's calendar date ("2025-06-01 3:04:05.0 +09:00:00").
export interface UpdateInfo {
  available: boolean
  version: string | null
  date: string | null
  body: string | null
}

/// Bytes received so far; `total` is null when the server sent no length.
export interface DownloadProgress {
  downloaded: number
  total: number | null
}

export const DOWNLOAD_PROGRESS_EVENT = 'update:download-progress'

/// Asks the update server at `base` whether a newer version exists.
export function checkForUpdate(base: string): Promise<UpdateInfo> {
  return invoke<UpdateInfo>('update_check', { base })
}

/// Downloads, verifies and installs the newer version; resolves once it is installed. Subscribe to
/// the progress first: events are sent only while this call runs.
export async function installUpdate(base: string): Promise<void> {
  await invoke('update_install', { base })
}

/// Restarts into the installed version; does not come back on success.
export async function restartForUpdate(): Promise<void> {
  await invoke('update_restart')
}

/// Calls handler with every download progress; resolves, once subscribed, to the unsubscribe function.
export function onDownloadProgress(handler: (progress: DownloadProgress) => void): Promise<UnlistenFn> {
  return listen<DownloadProgress>(DOWNLOAD_PROGRESS_EVENT, (event) => handler(event.payload))
}
