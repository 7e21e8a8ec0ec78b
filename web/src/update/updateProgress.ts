/// How the download progress reads on the update panel.
import type { DownloadProgress } from './updateCommands'

/// Bytes as megabytes with one decimal ("1.5 MB"); null for nothing, zero or less.
export function formatMb(bytes: number | null | undefined): string | null {
  if (bytes == null || !(bytes > 0)) return null
  return `${(bytes / 1024 / 1024).toFixed(1)} MB`
}

/// The whole percentage downloaded, at most 100; null while the size is unknown.
export function downloadPercent(progress: DownloadProgress | null): number | null {
  if (!progress || !progress.total) return null
  return Math.min(100, Math.round((progress.downloaded / progress.total) * 100))
}
