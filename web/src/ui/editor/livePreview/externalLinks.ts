/// Web addresses in note text, opened in the system's browser.
import { openUrl } from '../../../host/opener'

/// The trimmed text when it is an http(s) address, "https://" + text for one starting "www.",
/// else null.
export function toExternalHttpUrl(text: string): string | null {
  const address = text.trim()
  if (/^https?:\/\//i.test(address)) return address
  if (/^www\./i.test(address)) return 'https://' + address
  return null
}

/// Opens a web address in the system's browser; anything else is ignored. Never fails: a
/// refusal is logged.
export async function openExternalUrl(text: string): Promise<void> {
  const address = toExternalHttpUrl(text)
  if (address === null) return
  try {
    await openUrl(address)
  } catch (error) {
    console.error('[externalLink] 링크 열기 실패:', error)
  }
}
