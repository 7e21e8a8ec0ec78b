/// A summary's generation time in the Korean locale's date-time form; text that does not parse stays as it is.
export function formatUpdated(text: string): string {
  const ms = Date.parse(text)
  return Number.isNaN(ms) ? text : new Date(ms).toLocaleString('ko-KR')
}
